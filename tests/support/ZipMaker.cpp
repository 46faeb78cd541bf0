/*
 * Builds a zip archive with libzip from a list of items, replacing any file already at the path.
 * Each item becomes a folder entry or a file entry over a malloc'd copy of its bytes. Links then
 * get Unix symlink mode bits, and encrypted items get AES-256 with a fixed password. Every libzip
 * failure becomes std::runtime_error.
 */
#include "support/ZipMaker.h"

#include <QFile>
#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

void MakeZip(const QString& path, const std::vector<ZipItem>& items) {
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw std::runtime_error("zip_open failed");
    for (const ZipItem& item : items) {
        const QByteArray name = item.Name.toUtf8();
        zip_int64_t index = -1;
        if (item.Type == ZipItem::Folder) {
            index = zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip frees the copy with the source; an empty entry has no bytes to hand over.
            char* copy = nullptr;
            if (!item.Data.isEmpty()) {
                copy = static_cast<char*>(malloc(size_t(item.Data.size())));
                memcpy(copy, item.Data.constData(), size_t(item.Data.size()));
            }
            zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(item.Data.size()), copy ? 1 : 0);
            index = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // A failed add leaves the source with the caller, so it is freed here; after a
            // successful add the archive owns it.
            if (index < 0) zip_source_free(src);
        }
        if (index < 0) throw std::runtime_error(std::string("zip add failed: ") + zip_strerror(z));
        if (item.Type == ZipItem::Link)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
        if (item.Type == ZipItem::Encrypted &&
            zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, "secret") != 0)
            throw std::runtime_error(std::string("zip encryption failed: ") + zip_strerror(z));
    }
    if (zip_close(z) != 0) {
        const std::string why = zip_strerror(z);
        // A failed close leaves the handle open; it is discarded only after the error text has
        // been copied, since zip_discard frees it.
        zip_discard(z);
        throw std::runtime_error("zip_close failed: " + why);
    }
}
