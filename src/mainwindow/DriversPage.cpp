#include "mainwindow/DriversPage.h"

#include "app/frmHTTPTest.h"
#include "app/frmSelect.h"
#include "app/modDriverFolders.h"
#include "app/modDriverPackages.h"
#include "app/modMain.h"
#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "mainwindow/MainPageKit.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "platform/ZipPackage.h"
#include "state/Globals.h"
#include "widgets/CellGrid.h"
#include "widgets/CommonDialog.h"
#include "widgets/StatusBar.h"
#include "widgets/WindowKit.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <cmath>

namespace {

void LogSkipped(const QString& line) {
    AddTextToBox(DiagnosticsLog(), LogTime() + QStringLiteral(": ") + line, LogColour::Red);
}

} // namespace

DriversPage::DriversPage(frmMain& main) : QFrame(&main), m_main(main) {}

bool DriversPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == flxDrivers && event->type() == QEvent::Resize) SetDriverColumnWidths();
    return QFrame::eventFilter(watched, event);
}

void DriversPage::Build() {
    lblDeviceDrivers = HeaderLabel(this, "lblDeviceDrivers", 0, 60, 12015, 375, false);
    flxDrivers = MakeControl<CellGrid>(this, "flxDrivers", 0, 480, 12015, 4935);
    flxDrivers->SetCols(4);
    flxDrivers->SetSelectionMode(CellGrid::flexSelectionByRow);
    QPalette pal = flxDrivers->palette();
    pal.setColor(QPalette::Highlight, QColor(255, 255, 192));
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::WindowText));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, QColor(255, 255, 192));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::WindowText));
    flxDrivers->setPalette(pal);
    flxDrivers->installEventFilter(this);
    // The two buttons end at the grid's right edge, wide enough for their longest captions.
    cmdAdd = MakeControl<QPushButton>(this, "cmdAdd", 7785, 5700, 2055, 375);
    cmdDelete = MakeControl<QPushButton>(this, "cmdDelete", 9960, 5700, 2055, 375);
    dirDrivers = MakeControl<DirListBox>(this, "dirDrivers");
    cdlgAddDriver = MakeControl<CommonDialog>(this, "cdlgAddDriver");

    connect(flxDrivers, &CellGrid::MouseDown, this,
            Trapped("ErrMainflxDriversMouseDownHandler", [this] { flxDrivers_MouseDown(); }));
    connect(flxDrivers, &CellGrid::MouseUp, this,
            Trapped("ErrMainflxDriversMouseUpHandler", [this] { flxDrivers_MouseUp(); }));
    // Both ask in boxes and dialogs: pressed during a transfer they run once it has ended.
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        OpenWhenDeviceFree(QStringLiteral("AddDriver"), [self = QPointer<DriversPage>(this)] {
            if (self) self->cmdAdd_Click();
        });
    });
    // Delete takes the driver at the press: a row clicked while it waits is not the one it asks about,
    // and Delete pressed on that row waits in its turn with a question of its own.
    connect(cmdDelete, &QPushButton::clicked, this, [this] {
        const QString folder = SelectedDriverFolder();
        OpenWhenDeviceFree(
            QStringLiteral("DeleteDriver"), folder,
            Trapped("ErrMaincmdDeleteClickHandler", [self = QPointer<DriversPage>(this), folder] {
                if (self) self->DeleteDriver(folder);
            }));
    });
}

void DriversPage::SetDriverPageCaptions() {
    lblDeviceDrivers->setText(G.LanguageTexts(QStringLiteral("DD1")));
    cmdAdd->setText(G.LanguageTexts(QStringLiteral("MP48")));
    cmdDelete->setText(G.LanguageTexts(QStringLiteral("MP49")));
}

void DriversPage::SetDriverColumnWidths() {
    // The room inside the grid's frame, so that the columns need no horizontal scroll bar.
    const int quarter = int(std::lround(flxDrivers->ColumnRoom() / 4.0));
    for (int c = 0; c < 3; ++c) flxDrivers->SetColWidth(c, quarter);
    flxDrivers->SetColWidth(3, quarter - 35);
}

void DriversPage::ResizeColumns() {
    const double W = flxDrivers->ColumnRoom();
    for (int c = 0; c < 3; ++c) flxDrivers->SetColWidth(c, int(std::nearbyint(W / 4)));
    flxDrivers->SetColWidth(3, int(std::nearbyint(W / 4 - 35)));
}

void DriversPage::LoadViewDriverManagement() {
    struct Found {
        DriverFolders::DriverFolder folder;
        QString language;
    };
    QList<Found> found;
    try {
        flxDrivers->SetRows(2);
        flxDrivers->SetCols(4);
        SetDriverColumnWidths();
        for (int c = 0; c < 4; ++c) flxDrivers->SetColAlignment(c, CellGrid::flexAlignLeftTop);
        const char* const headers[] = {"EXG9", "EXG10", "EXG11", "EXG12"};
        for (int c = 0; c < 4; ++c) {
            try {
                flxDrivers->SetTextMatrix(0, c, G.LanguageTexts(QLatin1String(headers[c])));
            } catch (...) {
                flxDrivers->SetTextMatrix(0, c, QString());
            }
        }
        for (int c = 0; c < 4; ++c) flxDrivers->SetTextMatrix(1, c, QString());
        DriverRowFolders = {QString(), QString()};

        // The current language first, then the others in a fixed order.
        QStringList languages;
        if (!G.LanguageName.isEmpty()) languages << G.LanguageName;
        for (const char* l : {"English", "French", "Italian", "Spanish", "German"})
            if (G.LanguageName.compare(QLatin1String(l), Qt::CaseInsensitive) != 0)
                languages << QLatin1String(l);
        for (const QString& language : languages) {
            const QString folder = DriverFolders::LanguageFolderPath(language);
            if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
                LogSkipped(Caption("PV361").arg(language, folder.isEmpty() ? language : folder));
                continue;
            }
            dirDrivers->SetPath(folder);
            QStringList skipped;
            for (const DriverFolders::DriverFolder& d : DriverFolders::DriversIn(folder, &skipped))
                found.append({d, language});
            // What an install or a deletion stopped before its end left is no user's folder: the
            // next install, deletion or start removes it, or says once that it cannot.
            for (const QString& s : skipped)
                if (!DriverPackages::IsLeftoverName(QFileInfo(s).fileName()))
                    LogSkipped(Caption("PV353") + QLatin1Char(' ') + s);
        }

        flxDrivers->SetRows(int(found.size()) + 2);
        DriverRowFolders.resize(found.size() + 2);
        const QLocale locale;
        for (int i = 0; i < found.size(); ++i) {
            const int row = i + 1;
            const auto [device, version] = DriverFolders::SplitDriverName(found[i].folder.DriverName);
            flxDrivers->SetTextMatrix(row, 0, device);
            flxDrivers->SetTextMatrix(row, 1, version);
            flxDrivers->SetTextMatrix(row, 2, found[i].language);
            // The date with its four-digit year, as the diagnostics log writes dates.
            const QDateTime& installed = found[i].folder.LastModified;
            flxDrivers->SetTextMatrix(row, 3,
                                      LogDateText(installed.date(), locale) + QLatin1Char(' ') +
                                          locale.toString(installed.time(), QLocale::ShortFormat));
            DriverRowFolders[row] = found[i].folder.Path;
        }
        for (int c = 0; c < 4; ++c) flxDrivers->SetTextMatrix(flxDrivers->Rows() - 1, c, QString());
    } catch (...) {
        const AppError e = CurrentError();
        MsgBox(G.LanguageTexts.Contains(QStringLiteral("PV172"))
                   ? G.LanguageTexts(QStringLiteral("PV172")) + QStringLiteral("\r\n") + e.Description
                   : e.Description,
               vbOKOnly);
    }
}

void DriversPage::flxDrivers_MouseDown() {
    m_driverPressRow = flxDrivers->Row();
    flxDrivers->SetRedraw(false);
}

void DriversPage::flxDrivers_MouseUp() {
    // A drag ends with only the row where it started selected.
    if (m_driverPressRow > 0 && m_driverPressRow < flxDrivers->Rows() &&
        (flxDrivers->Row() != m_driverPressRow || flxDrivers->RowSel() != m_driverPressRow))
        flxDrivers->SetRow(m_driverPressRow);
    if (flxDrivers->RowSel() != flxDrivers->Row()) flxDrivers->SetRowSel(flxDrivers->Row());
    flxDrivers->SetRedraw(true);
}

// ---- Installing, deleting and downloading drivers ---------------------------------------------

namespace {

void LogRed(const QString& line) {
    AddTextToBox(DiagnosticsLog(), LogTime() + QStringLiteral(": ") + line, LogColour::Red);
}

// The selection dialog's driver list follows the folders while it is loaded.
void RefreshSelectionList() {
    if (frmSelect::IsLoaded()) frmSelect::Instance()->RefreshDriverList();
}

} // namespace

void DriversPage::cmdAdd_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdAddClickHandler"), [&] {
        // The status line asks for a package while the user chooses; when nothing is installed
        // (the dialog cancelled, a name refused, the existing driver kept) it says again what it
        // said before, so the request does not stay under the windows that come next.
        const QString before = m_main.sbarMain->Panels(1).Text();
        const auto nothingInstalled = [&] { m_main.sbarMain->Panels(1).SetText(before); };
        m_main.sbarMain->Panels(1).SetText(Caption("SBAR4"));
        cdlgAddDriver->InitDir = AppFolder::Join(QStringLiteral("Device_Database/Backups"));
        cdlgAddDriver->Filter = QStringLiteral("Zip Files (*.zip)|*.zip");
        cdlgAddDriver->ShowOpen();
        const QString file = cdlgAddDriver->FileName.trimmed();
        const QString title = cdlgAddDriver->FileTitle;
        cdlgAddDriver->FileName.clear();
        if (file.isEmpty() || title.size() < 4) return nothingInstalled();

        const auto name = DriverPackages::ParsePackageName(title);
        if (!name) {
            LogRed(Caption("PV362").arg(title));
            nothingInstalled();
            MsgBox(Caption("DD7"), vbOKOnly);
            return;
        }
        const QString target = DriverPackages::TargetFolder(*name);
        if (QFileInfo(target).isDir() && MsgBox(Caption("DD8"), vbOKCancel, Caption("DD8")) == vbCancel)
            return nothingInstalled();
        // Panel 1 says that the driver is being installed while the package is unpacked, then what
        // became of it.
        const auto driverStatus = [&](const char* key) {
            m_main.sbarMain->Panels(1).SetText(Caption("SBAR22") + QLatin1Char(' ') + name->Prefix +
                                               QLatin1Char(' ') + Caption(key));
        };
        // A driver folder that holds another file system is left as it is, and the box says why.
        if (const QString mount = ZipPackage::MountPointIn(target); !mount.isEmpty()) {
            LogRed(Caption("PV384").arg(mount));
            driverStatus("PV333");
            MsgBox(Caption("PV384").arg(mount), vbExclamation);
            return;
        }
        driverStatus("SBAR23");
        DriverPackages::RemoveLeftovers();
        try {
            DriverPackages::InstallPackage(file, *name);
        } catch (...) {
            const AppError e = CurrentError();
            LogRed(Caption("PV363").arg(title, e.Description));
            driverStatus("PV333");
            // Another install or deletion holds the driver's folder or its language folder: the
            // box says so, and nothing waits for it.
            if (e.Number == Err::FileAlreadyOpen)
                MsgBox(Caption("PV395").arg(QFileInfo(target).absolutePath()), vbExclamation);
            else if (e.Number == ZipPackage::TooLargeError) // its size is the reason, not its name
                MsgBox(Caption("DD9")
                           .arg(ZipPackage::Limits{}.MaxTotalSize >> 20)
                           .arg(ZipPackage::Limits{}.MaxEntrySize >> 20),
                       vbOKOnly);
            else
                MsgBox(Caption("DD7"), vbOKOnly);
            return;
        }
        driverStatus("PV332");
        dirDrivers->Refresh();
        LoadViewDriverManagement();
        const QString installed = QFileInfo(target).canonicalFilePath();
        for (int row = 1; row < DriverRowFolders.size() && row < flxDrivers->Rows(); ++row)
            if (!DriverRowFolders[row].isEmpty() &&
                QFileInfo(DriverRowFolders[row]).canonicalFilePath() == installed) {
                flxDrivers->SetRow(row);
                flxDrivers->SetRowSel(row);
                break;
            }
        RefreshSelectionList();
    });
}

QString DriversPage::SelectedDriverFolder() const {
    const int row = flxDrivers->RowSel();
    if (row < 1 || row >= flxDrivers->Rows() || flxDrivers->TextMatrix(row, 0).isEmpty() ||
        row >= DriverRowFolders.size())
        return {};
    return DriverRowFolders[row];
}

void DriversPage::cmdDelete_Click() {
    DeleteDriver(SelectedDriverFolder());
}

void DriversPage::DeleteDriver(const QString& folderAtPress) {
    if (flxDrivers->Rows() < 4) {
        MsgBox(Caption("COMM20"), vbOKOnly);
        return;
    }
    // The row that lists the folder now (a driver added or deleted meanwhile moves it).
    const int row = folderAtPress.isEmpty() ? -1 : int(DriverRowFolders.indexOf(folderAtPress));
    if (row < 1 || row >= flxDrivers->Rows() || flxDrivers->TextMatrix(row, 0).isEmpty()) {
        MsgBox(Caption("DD4"), vbOKOnly);
        return;
    }
    m_main.sbarMain->Panels(1).SetText(Caption("SBAR10"));
    const QString language = flxDrivers->TextMatrix(row, 2);
    const QString prompt = Caption("DD5") + QLatin1Char(' ') + flxDrivers->TextMatrix(row, 0) +
                           QStringLiteral(" (") + language + QStringLiteral(") Driver?");
    if (MsgBox(prompt, vbYesNo, Caption("DD3")) != vbYes) return;

    // The folder the row lists, first renamed to a name no listing shows, so that a folder that
    // cannot go keeps its row and a half-deleted one never shows as a driver.
    const QString folder = DriverRowFolders[row];
    const QString folderName = QFileInfo(folder).fileName();
    const QString driverName = DriverFolders::DriverNameOf(folderName).value_or(folderName);
    DriverPackages::RemoveLeftovers();
    // A folder that holds another file system is left whole: its removal would empty that one.
    if (const QString mount = ZipPackage::MountPointIn(folder); !mount.isEmpty()) {
        LogRed(Caption("PV385").arg(mount));
        MsgBox(Caption("PV385").arg(mount), vbExclamation);
        return;
    }
    // Marked before it is renamed (the mark goes with it), so that no other instance takes the
    // renamed folder for a leftover; one that an install works in stays.
    const ZipPackage::FolderLock mark(folder);
    const QString doomed = DriverPackages::DeletingPath(folder);
    if (QFileInfo(folder).isSymLink() || !QFileInfo(folder).isDir() ||
        mark.Status() == ZipPackage::FolderLock::State::InUse || !QDir().rename(folder, doomed)) {
        LogRed(Caption("PV180") + QLatin1Char(' ') + folder);
        MsgBox(Caption("PV180") + QStringLiteral("\r\n") + folder, vbExclamation);
        return;
    }
    if (!KillAllFolder(doomed)) LogRed(Caption("PV364") + QLatin1Char(' ') + doomed);
    flxDrivers->RemoveItem(row);
    DriverRowFolders.removeAt(row);
    m_main.sbarMain->Panels(1).SetText(Caption("SBAR22") + QLatin1Char(' ') + driverName +
                                       QStringLiteral("- ") + language + QLatin1Char(' ') +
                                       Caption("SBAR24"));
    RefreshSelectionList();

    QList<QStringList> rows;
    for (int r = 1; r < flxDrivers->Rows(); ++r)
        rows.append({flxDrivers->TextMatrix(r, 0), flxDrivers->TextMatrix(r, 1), flxDrivers->TextMatrix(r, 2),
                     flxDrivers->TextMatrix(r, 3)});
    try {
        DriverPackages::WriteDeviceDrivers(rows);
    } catch (...) {
        const AppError e = CurrentError();
        LogRed(Caption("PV181") + QLatin1Char(' ') + e.Description);
        MsgBox(Caption("PV181") + QStringLiteral("\r\n") + e.Description, vbExclamation);
    }
}

void DriversPage::cmdInternet_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdInternetClickHandler"), [&] {
        m_main.sbarMain->Panels(1).SetText(Caption("SBAR11"));
        frmHTTPTest::Instance()->exec();
    });
}
