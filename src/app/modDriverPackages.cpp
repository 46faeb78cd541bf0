/*
 * Handles driver packages: it parses a package file name into language and folder, finds or builds
 * the target folder, installs the zip, names folders being deleted, clears unfinished install and
 * delete folders at start-up, and rewrites the DeviceDrivers table. RemoveLeftovers keeps
 * SaidLeftovers across calls, so each leftover that stays is logged once per run until the globals
 * are reset.
 */
#include "app/modDriverPackages.h"

#include "app/modDriverFolders.h"
#include "app/modSettings.h"
#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "platform/Database.h"
#include "platform/ZipPackage.h"
#include "state/Globals.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace DriverPackages {

namespace {

// The leftovers that could not be removed and were said in the diagnostics log in this run.
QSet<QString> SaidLeftovers;
// The set is cleared whenever the globals reset, so leftovers that remain are reported again after
// that.
const ResetWithGlobals reset([] { SaidLeftovers.clear(); });

// The diagnostics log's sentence of `key` (the key where the text table lacks it: a log line
// never stops the start).
QString LogText(const QString& key) {
    return G.LanguageTexts.Contains(key) ? G.LanguageTexts.Item(key) : key;
}

} // namespace

// For example, "__AB100_V10_DatabaseEN.zip" drops ".zip" and takes "EN" as English. The folder
// "__AB100_V10_Database" must pass the driver-folder rule, and the third field is the folder less
// its last eight characters, "__AB100_V10_".
std::optional<PackageName> ParsePackageName(const QString& title) {
    if (!title.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) return std::nullopt;
    const QString s = title.left(title.size() - 4);
    // At least three characters are needed: the two-letter code plus at least one more.
    if (s.size() < 3) return std::nullopt;
    static const QList<std::pair<QString, QString>> codes{{QStringLiteral("EN"), QStringLiteral("English")},
                                                          {QStringLiteral("FR"), QStringLiteral("French")},
                                                          {QStringLiteral("GE"), QStringLiteral("German")},
                                                          {QStringLiteral("IT"), QStringLiteral("Italian")},
                                                          {QStringLiteral("SP"), QStringLiteral("Spanish")}};
    // toUpper makes the language code case-insensitive, so "en" matches too.
    const QString code = s.right(2).toUpper();
    QString language;
    for (const auto& [c, l] : codes)
        if (c == code) language = l;
    if (language.isEmpty()) return std::nullopt;
    const QString folder = s.left(s.size() - 2);
    if (!DriverFolders::DriverNameOf(folder)) return std::nullopt;
    return PackageName{language, folder, folder.left(folder.size() - 8)};
}

QString TargetFolder(const PackageName& name) {
    const QString languageFolder = DriverFolders::LanguageFolderPath(name.Language);
    // An existing folder of that name in another letter case is the same driver folder.
    for (const QString& path : DriverFolders::SubFolders(languageFolder))
        if (QFileInfo(path).fileName().compare(name.FolderName, Qt::CaseInsensitive) == 0) return path;
    return languageFolder + QLatin1Char('/') + name.FolderName;
}

void InstallPackage(const QString& zipPath, const PackageName& name) {
    const QString languageFolder = DriverFolders::LanguageFolderPath(name.Language);
    if (!QDir().mkpath(languageFolder))
        ThrowRuntimeError(Err::PathNotFound, QStringLiteral("DriverPackages"),
                          QStringLiteral("The folder %1 cannot be made").arg(languageFolder));
    // Only English packages pass the folder name to ZipPackage::Install; other languages pass an
    // empty string.
    const bool english = name.Language == QLatin1String("English");
    ZipPackage::Install(zipPath, TargetFolder(name), english ? name.FolderName : QString());
}

QString DeletingPath(const QString& driverFolder) {
    // The path is a sibling of the driver folder: ".deleting-" followed by 32 hex digits, the form
    // IsLeftoverName recognises.
    return QFileInfo(driverFolder).absolutePath() + QStringLiteral("/.deleting-") +
           QUuid::createUuid().toString(QUuid::Id128);
}

bool IsLeftoverName(const QString& folderName) {
    static const QRegularExpression deleting(
        QRegularExpression::anchoredPattern(QStringLiteral("\\.deleting-[0-9a-f]{32}")));
    return ZipPackage::IsInstallFolderName(folderName) || deleting.match(folderName).hasMatch();
}

QStringList RemoveLeftovers() {
    QStringList left;
    for (const QString& language : DriverFolders::LanguageFolders()) {
        const QString folder = DriverFolders::LanguageFolderPath(language);
        if (folder.isEmpty()) continue;
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            if (!IsLeftoverName(name)) continue;
            const QString path = folder + QLatin1Char('/') + name;
            // One that a running install or deletion works in (of this program or another
            // instance, whatever its runtime folder), or whose language folder another holds
            // locked, is passed over without waiting.
            const ZipPackage::Leftover result = ZipPackage::RemoveLeftover(path);
            // A leftover that was removed, or already reported in this run, is skipped. The
            // returned list holds only the leftovers reported by this call.
            if (result == ZipPackage::Leftover::Removed || SaidLeftovers.contains(path)) continue;
            SaidLeftovers.insert(path);
            left << path;
            // A leftover still in use is logged in blue with "PV396"; one that could not be
            // removed is logged in red with "PV380".
            const bool inUse = result == ZipPackage::Leftover::InUse;
            AddTextToBox(DiagnosticsLog(),
                         LogTime() + QStringLiteral(": ") +
                             LogText(QLatin1String(inUse ? "PV396" : "PV380")) + QLatin1Char(' ') + path,
                         inUse ? LogColour::Blue : LogColour::Red);
        }
    }
    return left;
}

void WriteDeviceDrivers(const QList<QStringList>& rows) {
    Db::Connection connection(Settings::DatabasePath());
    const QString table = Db::QuoteIdentifier(connection.TableName(QStringLiteral("DeviceDrivers")));
    // The delete and all inserts run in one transaction, committed only after every row is
    // written.
    Db::Transaction transaction(connection);
    connection.Execute(QStringLiteral("DELETE FROM ") + table);
    Db::Command insert(connection,
                       QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (?, ?, ?, ?)"));
    for (const QStringList& row : rows) {
        QVariantList values;
        // Each row gives exactly four values: missing columns become empty strings and extra ones
        // are ignored.
        for (int c = 0; c < 4; ++c) values << row.value(c);
        insert.Execute(values);
    }
    transaction.Commit();
}

} // namespace DriverPackages
