#pragma once
// The main window's Manage Device Drivers page: the driver grid with every driver folder of every
// language (row 0 the header, one row per driver, one empty row last), its heading, the Add and
// Delete buttons and the hidden folder list.

#include <QFrame>
#include <QStringList>

class CellGrid;
class CommonDialog;
class DirListBox;
class QLabel;
class QPushButton;
class frmMain;

class DriversPage : public QFrame {
public:
    // The page of the main window; Build makes its controls.
    explicit DriversPage(frmMain& main);
    void Build();

    QLabel* lblDeviceDrivers = nullptr;
    CellGrid* flxDrivers = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    DirListBox* dirDrivers = nullptr;
    // The package dialog of Add Driver.
    CommonDialog* cdlgAddDriver = nullptr;
    // The driver folder of each grid row (by row number; empty for the header and the last row).
    QStringList DriverRowFolders;

    // Captions "DD1", "MP48", "MP49".
    void SetDriverPageCaptions();
    // Rebuilds the grid: the current language's drivers first, then English, French, Italian,
    // Spanish and German (each language once, letter case ignored), each in folder-name order.
    // A missing language folder or a folder that is no driver folder is left out with a line in
    // the diagnostics log. Columns: the driver name before its last "_", after it, the language,
    // the folder's time in the locale's short date and time format.
    void LoadViewDriverManagement();
    // Column widths: a quarter of the grid's width each, the last 35 twips less.
    void SetDriverColumnWidths();
    // The same shares when the main window is resized.
    void ResizeColumns();
    // Add Driver: asks for a package in cdlgAddDriver (start folder Device_Database/Backups, title
    // as a caller set it), installs it into its driver folder ("DD8" first when that folder
    // exists; "DD7" for a refused name or package, "DD9" with the limits for one too large, nothing
    // changed), then shows "SBAR22", the prefix and "SBAR23" and rebuilds the grid with the
    // installed driver's row current and the selection dialog's list. The download dialog hands
    // its package to it (InstallMainWindow).
    void cmdAdd_Click();
    // Delete Driver: "COMM20" with fewer than two drivers listed, "DD4" without a driver row
    // selected; after Yes to "DD5" the folder the row lists is renamed out of sight and removed
    // (read-only files included, links removed, not followed), the row goes, panel 1 shows
    // "SBAR22" ... "SBAR24" and DeviceDrivers is rewritten from the grid in one transaction. A
    // folder that cannot be renamed keeps its row ("PV180"); a failed rewrite says so ("PV181").
    // A press during a transfer deletes the driver selected at the press, not one clicked while it
    // waits: DeleteDriver runs once the device is free with the folder of the row selected then.
    void cmdDelete_Click();
    void DeleteDriver(const QString& folderAtPress);
    // The folder of the driver row selected now; empty when no driver row is.
    QString SelectedDriverFolder() const;
    // Opens the driver download dialog (nothing in the program calls it).
    void cmdInternet_Click();
    // A press stops redrawing; the release reduces the selection to the row pressed.
    void flxDrivers_MouseDown();
    void flxDrivers_MouseUp();

protected:
    // Resizing the grid sets the column widths again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmMain& m_main;
    // The grid's row where the mouse was pressed.
    int m_driverPressRow = 0;
};
