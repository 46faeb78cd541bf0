#pragma once
// Driver folders: the installed drivers are the sub-folders of the language folders under
// Device_Database, each named "__", the driver name and "_Database". One rule, used by the
// selection dialog, the driver list and the driver packages alike, takes the driver name from
// a folder's own name (never from the rest of its path):
//   - the name starts with "__" and ends with "_Database" (the ending in any letter case);
//   - what lies between is the driver name: more than four characters, usable as a folder and
//     table name (DriverLoader::IsUsableName), and so is the device name taken from it.
// The device name is the driver name less its last four characters ("AB100_V10" gives "AB100").

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace DriverFolders {

// The five language folders, as the settings spell them.
const QStringList& LanguageFolders();

// The driver name a folder's own name gives, or nothing when the folder is no driver folder.
std::optional<QString> DriverNameOf(const QString& folderName);

// The driver name less its last four characters.
QString DeviceNameOf(const QString& driverName);

// The folder name of a driver: "__" + driver name + "_Database".
QString FolderNameOf(const QString& driverName);

// The driver name split for the driver list: the part before its last "_" that is not the last
// character, and the part after it. A name without such a "_" is all in the first part.
std::pair<QString, QString> SplitDriverName(const QString& driverName);

// The sub-folders of a folder by full path, in ascending name order ignoring letter case (a
// missing or unreadable folder gives none).
QStringList SubFolders(const QString& folder);

// The language folder of Device_Database named `language` (any letter case), resolved against
// the folders that exist.
QString LanguageFolderPath(const QString& language);

// One driver found in a language folder.
struct DriverFolder {
    QString DriverName;
    QString Path;           // the driver folder's full path
    QDateTime LastModified; // the folder's time
};

// The drivers of a language folder, in ascending folder-name order; folders that are no driver
// folder are passed to `skipped` (when given) and left out.
QList<DriverFolder> DriversIn(const QString& languageFolder, QStringList* skipped = nullptr);

} // namespace DriverFolders

// The folder list control: never shown, it lists the sub-folders of its Path by full path in
// ascending name order (letter case ignored), read when Path is set and again on Refresh.
class DirListBox : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString Path() const { return m_path; }
    void SetPath(const QString& path) {
        m_path = path;
        Refresh();
    }
    void Refresh() { m_list = DriverFolders::SubFolders(m_path); }
    int ListCount() const { return int(m_list.size()); }
    // The full path of sub-folder i (0-based).
    QString List(int i) const { return m_list.value(i); }

private:
    QString m_path;
    QStringList m_list;
};
