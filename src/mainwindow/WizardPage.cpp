#include "mainwindow/WizardPage.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "mainwindow/frmMain.h"
#include "model/clsRecipe.h"
#include "model/cls_WIZ_Menu.h"
#include "platform/MsgBox.h"
#include "printing/PrintingWindows.h"
#include "printing/frmRecipePrint.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/SelectedDriver.h"
#include "widgets/CellGrid.h"
#include "widgets/CommonDialog.h"
#include "widgets/TabControl.h"
#include "widgets/WindowKit.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>
#include <cmath>

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString LongRule(99, QLatin1Char('_'));
const QString ShortRule(65, QLatin1Char('_'));
constexpr int FilePadding = 40;
constexpr int ShownPadding = 45;

int Even(double value) {
    return int(std::nearbyint(value));
}

// One summary grid: widths and alignments, headings, the parameters of the category, sorted by
// their addresses as numbers.
void FillSummaryGrid(CellGrid& grid, const QString& word) {
    // The room inside the grid's frame, so that the columns fit without a scroll bar.
    const double W = grid.ColumnRoom();
    const double widths[4] = {W / 6, W / 6, W / 3, W / 3};
    for (int c = 0; c < 4; ++c) {
        grid.SetColWidth(c, Even(widths[c]));
        grid.SetColAlignment(c, CellGrid::flexAlignLeftTop);
    }
    const char* headings[4] = {"EXG4", "EXG8", "EXG5", "EXG6"};
    for (int c = 0; c < 4; ++c) grid.SetTextMatrix(0, c, Caption(headings[c]));
    grid.SetRows(1);
    const collRecipe& recipe = *Drivers().CurrentRecipe;
    for (int i = 1; i <= recipe.Count(); ++i) {
        const clsRecipe& item = recipe.Item(i);
        if (!InSummaryCategory(item, word)) continue;
        const int row = grid.Rows();
        grid.SetRows(row + 1);
        grid.SetTextMatrix(row, 0, QString::number(item.ParameterAddress));
        grid.SetTextMatrix(row, 1, item.Word != 0 ? QStringLiteral("WORD") : QStringLiteral("BIT"));
        grid.SetTextMatrix(row, 2, item.ParameterName);
        grid.SetTextMatrix(row, 3, SummaryShownValue(item));
    }
    grid.Sort(0, CellGrid::flexSortNumericAscending);
}

QString RowLine(const CellGrid& grid, int row) {
    return grid.TextMatrix(row, 0) + QLatin1Char('\t') + grid.TextMatrix(row, 1) + QLatin1Char('\t') +
           grid.TextMatrix(row, 2);
}

// The driver name as the selection dialog's list shows it; nothing when that dialog is gone.
QString DriverName() {
    return SelectedDriverName();
}

void AttachSummaryCommands(frmMain& main) {
    main.cdlgSaveSummary = MakeControl<CommonDialog>(main.SSTabConfiguration->Page(0), "cdlgSaveSummary");
    QObject::connect(main.cmdSaveSummary, &QPushButton::clicked, &main, &frmMain::cmdSaveSummary_Click);
    QObject::connect(main.cmdShowSummary, &QPushButton::clicked, &main, &frmMain::cmdShowSummary_Click);
}

} // namespace

bool InSummaryCategory(const clsRecipe& item, const QString& word) {
    return item.MasterCategory.contains(word, Qt::CaseInsensitive);
}

QString SummaryShownValue(const clsRecipe& item) {
    if (item.DisplayType.toUpper() != QLatin1String("TEXT")) return item.ScreenText;
    if (item.ParameterUnits.trimmed() == QLatin1String("NA")) return item.ScreenText;
    return item.ScreenText + QLatin1Char(' ') + item.ParameterUnits;
}

void FillWizardPage(frmMain& main) {
    ErrorTrap(QStringLiteral("ErrMainLoadViewWizardsHandler"), [&] {
        main.SSTabConfiguration->SetTab(0);
        main.lblConfigurationWizard->setText(G.DeviceName);
        FillSummaryGrid(*main.flxConfiguration, QStringLiteral("Configuration"));
        FillSummaryGrid(*main.FlxSetUp, QStringLiteral("Setup"));
        const coll_WIZ_Menu& wizards = *Drivers().WIZ_MenuRows;
        for (int i = 1; i <= wizards.Count(); ++i) {
            main.lstWizards->addItem(wizards.Item(i).WizardName);
            QFont f = main.lstWizards->font();
            f.setUnderline(false);
            main.lstWizards->setFont(f);
        }
        main.lstWizards->addItem(Caption("WZ8"));
    });
}

void PadSummaryNames(CellGrid& grid, int length) {
    for (int row = 1; row < grid.Rows(); ++row) {
        const QString name = grid.TextMatrix(row, 2);
        if (name.size() < length) grid.SetTextMatrix(row, 2, name.leftJustified(length, QLatin1Char(' ')));
    }
}

QString SummaryTitle(const QString& driverName, const QString& time) {
    return Caption("SUM2") + driverName + QStringLiteral(" : ") + time;
}

QString SummaryFileText(CellGrid& configuration, CellGrid& setup, const QString& title) {
    QString out;
    auto line = [&](const QString& text) { out += text + CrLf; };
    line(title);
    line({});
    line({});
    line(LongRule);
    line(Caption("SUM3"));
    line({});
    line(Caption("SUM4"));
    line({});
    line(LongRule);
    line({});
    PadSummaryNames(configuration, FilePadding);
    PadSummaryNames(setup, FilePadding);
    for (int row = 1; row < configuration.Rows(); ++row) {
        line(RowLine(configuration, row) + QLatin1Char('\t') + configuration.TextMatrix(row, 3));
        line(LongRule);
    }
    line(QStringLiteral(" "));
    line({});
    line({});
    line(LongRule);
    line(Caption("SUM5"));
    line({});
    line(Caption("SUM6"));
    line({});
    line(LongRule);
    line({});
    for (int row = 1; row < setup.Rows(); ++row) {
        line(RowLine(setup, row) + QLatin1Char('\t') + setup.TextMatrix(row, 3));
        line(LongRule);
    }
    return out;
}

QString ShownSummaryText(CellGrid& configuration, CellGrid& setup, const QString& title,
                         const QString& comment) {
    QString out;
    auto line = [&](const QString& text) { out += text + CrLf; };
    line(title + ShortRule);
    line({});
    line(comment);
    line(ShortRule);
    line({});
    line({});
    line(LongRule);
    line(Caption("SUM3"));
    line(LongRule);
    line(Caption("SUM4"));
    line(LongRule);
    line({});
    PadSummaryNames(configuration, ShownPadding);
    PadSummaryNames(setup, ShownPadding);
    // Names up to a length get a third tab, so that the values line up.
    auto rows = [&](CellGrid& grid, int twoTabsFrom) {
        for (int row = 1; row < grid.Rows(); ++row) {
            const int length = int(grid.TextMatrix(row, 2).trimmed().size());
            const QString tabs = length >= twoTabsFrom ? QStringLiteral("\t\t") : QStringLiteral("\t\t\t");
            line(RowLine(grid, row) + tabs + grid.TextMatrix(row, 3));
        }
    };
    rows(configuration, 23);
    line({});
    line(LongRule);
    line({});
    line(Caption("SUM5"));
    line(LongRule);
    line(Caption("SUM6"));
    line(LongRule);
    line({});
    rows(setup, 30);
    return out;
}

QByteArray ToWindows1252(const QString& text) {
    // Code points of the bytes 0x80 to 0x9F; 0 where the code page has no character.
    static const char16_t upper[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    const QList<uint> points = text.toUcs4();
    for (uint c : points) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i)
            if (upper[i] != 0 && upper[i] == c) byte = char(0x80 + i);
        out += byte;
    }
    return out;
}

bool WriteSummaryFile(const QString& path, const QString& text, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray bytes = ToWindows1252(text);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

// ---- The summary commands ----------------------------------------------------------------------

// Save Summary: the file the user names (an existing one only once the user let it be replaced,
// see CommonDialog::ShowSave). A file that cannot be written is reported; nothing is written
// then.
void frmMain::cmdSaveSummary_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdSaveSummaryClickHandler"), [&] {
        cdlgSaveSummary->DialogTitle = Caption("SUM1");
        cdlgSaveSummary->DefaultExt = QStringLiteral("*.txt");
        cdlgSaveSummary->Filter = QStringLiteral("Summary Files(*.txt)|*.txt");
        cdlgSaveSummary->FileName.clear();
        cdlgSaveSummary->ShowSave();
        const QString path = cdlgSaveSummary->FileName;
        if (path.isEmpty()) return;
        const QString text =
            SummaryFileText(*flxConfiguration, *FlxSetUp, SummaryTitle(DriverName(), LogTime()));
        QString error;
        if (!WriteSummaryFile(path, text, &error))
            MsgBox(Caption("PV210") + QStringLiteral("\r\n") + path + QStringLiteral("\r\n") + error,
                   vbExclamation);
    });
}

// Show Summary: the whole summary is appended to the recipe print window's box, which is then
// shown beside the main window.
void frmMain::cmdShowSummary_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdShowSummaryClickHandler"), [&] {
        const QString title = SummaryTitle(DriverName(), LogTime());
        const QString text = ShownSummaryText(*flxConfiguration, *FlxSetUp, title, G.RecipeComment);
        QWidget* window = frmRecipePrint::Instance();
        if (!window) return;
        auto* box = window->findChild<QTextEdit*>(QStringLiteral("rtbRecipe"));
        if (!box) return;
        QString shown = text;
        shown.replace(CrLf, QStringLiteral("\n"));
        box->setPlainText(box->toPlainText() + shown);
        ShowRecipePrintWindow();
    });
}

void InstallWizardPage() {
    MainViews().LoadViewWizards = [] {
        if (frmMain::IsLoaded()) FillWizardPage(*frmMain::Instance());
    };
    MainViews().Attach.push_back(&AttachSummaryCommands);
}
