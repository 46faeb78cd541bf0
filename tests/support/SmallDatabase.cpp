/*
 * Builds a one-table SQLite database in memory that holds the tag, serializes it to bytes and
 * caches the bytes per tag under a mutex, so each tag is built once per run and every later call
 * returns the same bytes.
 */
#include "support/SmallDatabase.h"

#include <QHash>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

QByteArray SmallDatabase(const QByteArray& tag) {
    static std::mutex lock;
    static QHash<QByteArray, QByteArray> made;
    const std::lock_guard<std::mutex> held(lock);
    if (const auto found = made.constFind(tag); found != made.cend()) return *found;

    sqlite3* raw = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so the handle is closed before
    // throwing.
    if (sqlite3_open(":memory:", &raw) != SQLITE_OK) {
        sqlite3_close(raw);
        throw std::runtime_error("SmallDatabase: no database in memory");
    }
    // From here the handle is closed on every exit, thrown or returned.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    sqlite3_stmt* st = nullptr;
    const auto run = [&](const char* sql) {
        if (sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SmallDatabase: ") + sqlite3_errmsg(raw));
    };
    // A 512-byte page keeps the image small.
    run("PRAGMA page_size=512; CREATE TABLE Tag(t TEXT)");
    if (sqlite3_prepare_v2(raw, "INSERT INTO Tag VALUES(?)", -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("SmallDatabase: ") + sqlite3_errmsg(raw));
    sqlite3_bind_text(st, 1, tag.constData(), int(tag.size()), SQLITE_TRANSIENT);
    const int stepped = sqlite3_step(st);
    // Finalized before the result is checked, so the statement is freed on the throwing path too.
    sqlite3_finalize(st);
    if (stepped != SQLITE_DONE)
        throw std::runtime_error(std::string("SmallDatabase: ") + sqlite3_errmsg(raw));
    sqlite3_int64 size = 0;
    // With flags 0 the image is a fresh copy that the caller frees with sqlite3_free.
    unsigned char* image = sqlite3_serialize(raw, "main", &size, 0);
    if (!image) throw std::runtime_error("SmallDatabase: the database cannot be serialized");
    const QByteArray bytes(reinterpret_cast<const char*>(image), qsizetype(size));
    sqlite3_free(image);
    made.insert(tag, bytes);
    return bytes;
}
