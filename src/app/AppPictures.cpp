/*
 * Loads a settings picture: turns '\' into '/', refuses blank paths, NUL characters and any ".."
 * segment, then loads the file joined under the application folder.
 */
#include "app/AppPictures.h"

#include "platform/AppFolder.h"

#include <QStringList>

QPixmap SettingPicture(const QString& relative) {
    QString r = relative;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (r.trimmed().isEmpty() || r.contains(QChar(0))) return {};
    for (const QString& part : r.split(QLatin1Char('/')))
        if (part == QLatin1String("..")) return {};
    return QPixmap(AppFolder::Join(r));
}
