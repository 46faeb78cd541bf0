#include "app/modMain.h"

#include <QFile>
#include <filesystem>

namespace fs = std::filesystem;

bool KillAllFolder(QString path) {
    if (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/'))) path.chop(1);
    if (path.isEmpty()) return false;
    const fs::path root(QFile::encodeName(path).toStdString());
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(root, ec);
    if (ec || !fs::exists(status)) return true;
    if (fs::is_directory(status)) {
        // Folders without write permission would keep their contents: open them up first,
        // walking without following links.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it =
                 fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code e2;
            if (it->is_symlink(e2)) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_directory(e2))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, e2);
        }
    }
    ec.clear();
    fs::remove_all(root, ec);
    return !ec && !fs::exists(fs::symlink_status(root, ec));
}
