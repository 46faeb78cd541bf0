// The interface texts of the built settings database: every key that the program looks up is in
// each of the five language tables with a text, and the texts that the windows compare or join
// keep the shapes those windows rely on.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>

namespace {

const char* const kLanguageTables[] = {"LanguageSpecific_EN", "LanguageSpecific_FR", "LanguageSpecific_GE",
                                       "LanguageSpecific_IT", "LanguageSpecific_SP"};

QString SettingsDatabasePath() {
    return QStringLiteral(PARVANE_APP_DIR "/Parvane-DB.sqlite");
}

// key (upper case) -> text, for one language table of the built database.
std::map<QString, QString> ReadTable(const char* table) {
    std::map<QString, QString> texts;
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(SettingsDatabasePath());
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path.constData();
        return texts;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("SELECT TextKey, TextValue FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            texts[QString::fromUtf8(key ? key : "").toUpper()] = QString::fromUtf8(text ? text : "");
        }
    } else {
        ADD_FAILURE() << "no table " << table;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return texts;
}

// Every text key named in the program's sources: a quoted literal made of one of the key
// families and a number of one or two digits ("MA12", "SBAR20", "AuO3"), and the program's own
// "PV" keys (up to three digits). (Driver names such as "AB100" are no keys.)
QSet<QString> KeysInSources() {
    static const QRegularExpression literal(QStringLiteral(
        "\"((?:AB|AuO|COMM|CW|DD|DG|DS|DV|EX|EXG|EXIT|HEAD|HTTP|MA|MAIN|ME|ML|MP|OPD|OPT|PG|PP|PRN|PRO|"
        "RP|RR|SBAR|SE|SEL|SPL|SR|SUM|TC|WA|WZ|PV)[0-9]{1,2}|PV[0-9]{3})\""));
    QSet<QString> keys;
    QDirIterator it(QStringLiteral(PARVANE_SOURCE_DIR "/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString source = QString::fromUtf8(f.readAll());
        for (const QRegularExpressionMatch& m : literal.globalMatch(source))
            keys.insert(m.captured(1).toUpper());
    }
    return keys;
}

TEST(TextTable, EveryKeyTheProgramLooksUpIsInEveryLanguage) {
    const QSet<QString> keys = KeysInSources();
    ASSERT_GT(keys.size(), 50); // the scan found the sources
    for (const char* table : kLanguageTables) {
        const auto texts = ReadTable(table);
        for (const QString& key : keys) {
            const auto at = texts.find(key);
            if (at == texts.end())
                ADD_FAILURE() << "key " << key.toStdString() << " is missing from " << table;
            else if (at->second.trimmed().isEmpty())
                ADD_FAILURE() << "key " << key.toStdString() << " has no text in " << table;
        }
    }
}

TEST(TextTable, AllLanguagesHoldTheSameKeys) {
    const auto english = ReadTable(kLanguageTables[0]);
    EXPECT_GT(english.size(), 290u);
    for (const char* table : kLanguageTables) {
        const auto texts = ReadTable(table);
        EXPECT_EQ(texts.size(), english.size()) << table;
        for (const auto& [key, text] : english)
            EXPECT_TRUE(texts.count(key)) << key.toStdString() << " missing from " << table;
    }
}

TEST(TextTable, TextsThatWindowsCompareKeepTheirShape) {
    for (const char* table : kLanguageTables) {
        auto t = ReadTable(table);
        // Next and Finish of the wizards, and the two protocol names, are told apart by their text.
        EXPECT_NE(t["COMM10"], t["COMM13"]) << table;
        EXPECT_NE(t["COMM11"], t["COMM12"]) << table;
        EXPECT_GE(t["COMM11"].size(), 3) << table;
        EXPECT_GE(t["COMM12"].size(), 3) << table;
        // The Auto Update button's three states: off longer than 8 characters, the other two at most 8.
        const QString off = t["DS4"].trimmed(), choosing = t["DS6"].trimmed(), running = t["DS10"].trimmed();
        EXPECT_GT(off.size(), 8) << table;
        EXPECT_LE(choosing.size(), 8) << table;
        EXPECT_LE(running.size(), 8) << table;
        EXPECT_NE(off, choosing) << table;
        EXPECT_NE(off, running) << table;
        EXPECT_NE(choosing, running) << table;
        // The fast period of the watch grid is told from "1 min" by its first character.
        EXPECT_FALSE(t["DS12"].startsWith(QLatin1Char('1'))) << table;
        // Texts joined directly to a following number or name.
        EXPECT_TRUE(t["MA13"].endsWith(QLatin1Char(' '))) << table;
        EXPECT_TRUE(t["MA14"].endsWith(QLatin1Char(' '))) << table;
        EXPECT_TRUE(t["SBAR27"].endsWith(QLatin1Char(' '))) << table;
        EXPECT_TRUE(t["SBAR28"].startsWith(QLatin1Char(' '))) << table;
    }
}

} // namespace
