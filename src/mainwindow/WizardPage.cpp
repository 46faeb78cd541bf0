/*
 * Fills the main window's wizard page: two summary grids of the current recipe's parameters, one
 * for items whose category holds the word Configuration and one for Setup, and a list of the
 * driver's wizards. It also holds the commands that save or show a summary. LoadViewWizards fills
 * the grids and the list, and RefillWizardList clears the list before doing so; ResizeColumns only
 * redivides the grid widths. A wizard chosen in the list and the save dialog both open through
 * OpenWhenDeviceFree, so neither opens while a transfer holds the device. Save and Show both turn
 * the two grids into text, padding the grids' own name column on the way.
 */
#include "mainwindow/WizardPage.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "mainwindow/MainPageKit.h"
#include "mainwindow/frmMain.h"
#include "model/clsRecipe.h"
#include "model/cls_WIZ_Menu.h"
#include "platform/MsgBox.h"
#include "platform/WholeFile.h"
#include "printing/PrintingWindows.h"
#include "printing/frmRecipePrint.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/SelectedDriver.h"
#include "widgets/CellGrid.h"
#include "widgets/CommonDialog.h"
#include "widgets/StatusBar.h"
#include "widgets/TabControl.h"
#include "widgets/WindowKit.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

namespace {

// Rows of the wizard list high enough for every letter of their font: a line of it, and room
// above and below for the accents over capitals ("É") and the letters that reach below the line,
// which many fonts draw beyond their ascent and descent.
class FontRowsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics fm(option.font);
        const QRect ink = fm.tightBoundingRect(QStringLiteral("\u00c2\u00c9\u00c5\u00c7\u00d1\u00dcgjpqy|"));
        // beyond is the larger overhang in pixels and is never negative: either ink above the
        // ascent (ink.top() is negative above the baseline) or ink below the descent.
        const int beyond = std::max({0, -ink.top() - fm.ascent(), ink.bottom() + 1 - fm.descent()});
        // Example: ascent 12, descent 3, height 15, and ink from -14 to 3. The overhang above is
        // 14-12=2 and below is 3+1-3=1, so beyond is 2 and the row is at least 15+2*(2+1)=21
        // pixels.
        size.setHeight(std::max({size.height(), fm.lineSpacing(), fm.height() + 2 * (beyond + 1)}));
        return size;
    }
};

// Summary text lines end in CR LF, whatever the platform.
const QString CrLf = QStringLiteral("\r\n");
// Rules of 99 and 65 underscores; the short one follows only the title and the comment in the
// shown summary.
const QString LongRule(99, QLatin1Char('_'));
const QString ShortRule(65, QLatin1Char('_'));
// Widths that the name column is padded to: 40 characters for the saved file, 45 for the shown
// summary.
constexpr int FilePadding = 40;
constexpr int ShownPadding = 45;

// Rounds to the nearest integer in the current rounding mode, which by default sends halves to the
// even neighbour: 2.5 gives 2, 3.5 gives 4.
int Even(double value) {
    return int(std::nearbyint(value));
}

// One summary grid: widths and alignments, headings, the parameters of the category, sorted by
// their addresses as numbers.
void FillSummaryGrid(CellGrid& grid, const QString& word) {
    // The room inside the grid's frame, so that the columns fit without a scroll bar.
    const double W = grid.ColumnRoom();
    // The four shares add up to the whole room: with W = 600 the columns are 100, 100, 200 and
    // 200.
    const double widths[4] = {W / 6, W / 6, W / 3, W / 3};
    for (int c = 0; c < 4; ++c) {
        grid.SetColWidth(c, Even(widths[c]));
        grid.SetColAlignment(c, CellGrid::flexAlignLeftTop);
    }
    const char* headings[4] = {"EXG4", "EXG8", "EXG5", "EXG6"};
    for (int c = 0; c < 4; ++c) grid.SetTextMatrix(0, c, Caption(headings[c]));
    // Cuts back to the heading row alone, so a refill drops the rows of an earlier fill before the
    // recipe's matching items are appended.
    grid.SetRows(1);
    const collRecipe& recipe = *Drivers().CurrentRecipe;
    for (int i = 1; i <= recipe.Count(); ++i) {
        const clsRecipe& item = recipe.Item(i);
        // An item whose category holds both words appears in both grids.
        if (!InSummaryCategory(item, word)) continue;
        const int row = grid.Rows();
        grid.SetRows(row + 1);
        grid.SetTextMatrix(row, 0, QString::number(item.ParameterAddress));
        grid.SetTextMatrix(row, 1, item.Word != 0 ? QStringLiteral("WORD") : QStringLiteral("BIT"));
        grid.SetTextMatrix(row, 2, item.ParameterName);
        grid.SetTextMatrix(row, 3, SummaryShownValue(item));
    }
    // A numeric sort puts address 9 before 10, which a text sort would reverse.
    grid.Sort(0, CellGrid::flexSortNumericAscending);
}

// Address, WORD or BIT, and name, separated by tabs; the caller adds the value column.
QString RowLine(const CellGrid& grid, int row) {
    return grid.TextMatrix(row, 0) + QLatin1Char('\t') + grid.TextMatrix(row, 1) + QLatin1Char('\t') +
           grid.TextMatrix(row, 2);
}

// The driver name as the selection dialog's list shows it; nothing when that dialog is gone.
QString DriverName() {
    return SelectedDriverName();
}

} // namespace

WizardWindow WizardWindowFor(int selectedIndex, int entryCount, const QString& entryText,
                             const coll_WIZ_Menu& rows) {
    // selectedIndex counts from zero, so with 5 entries index 4 is the last one, which
    // LoadViewWizards appends after the wizard names.
    if (selectedIndex + 1 == entryCount) return WizardWindow::OperatorDisplay;
    // Otherwise the first menu row whose name equals the entry's text and whose identifier is
    // WIZCalibration makes it the calibration wizard; any other text gives the configure wizard.
    for (int i = 1; i <= rows.Count(); ++i) {
        const auto& row = rows.Item(i);
        if (row.WizardName == entryText && row.WizardID == QLatin1String("WIZCalibration"))
            return WizardWindow::Calibration;
    }
    return WizardWindow::Configure;
}

WizardPage::WizardPage(frmMain& main) : QFrame(&main), m_main(main) {}

void WizardPage::Build() {
    lblConfigWizards1 = HeaderLabel(this, "lblConfigWizards1", 0, 60, 8120, 375);
    lblConfigWizards2 = HeaderLabel(this, "lblConfigWizards2", 8160, 60, 3855, 375);
    SSTabConfiguration = MakeControl<TabControl>(this, "SSTabConfiguration", 0, 480, 8100, 6855);
    SSTabConfiguration->SetTabs(3);
    lstWizards = MakeControl<QListWidget>(this, "lstWizards", 8160, 480, 3855, 6780);
    lstWizards->setFont(MakeFont("Tahoma", 9, true));
    lstWizards->setItemDelegate(new FontRowsDelegate(lstWizards));
    connect(lstWizards, &QListWidget::itemDoubleClicked, this, [this] { lstWizards_DblClick(); });

    QWidget* summary = SSTabConfiguration->Page(0);
    // The summary page takes the tab control's height less the tab strip. The two grid pages copy
    // its size, so FillPage lays the grids out in the same room.
    summary->resize(Twips(8100), Twips(6855) - Twips(SSTabConfiguration->TabHeight()));
    Label4 = MakeControl<QLabel>(summary, "Label4", 240, 480, 7560, 495);
    lblConfigurationWizard = MakeControl<QLabel>(summary, "lblConfigurationWizard", 240, 1080, 7560, 495);
    for (QLabel* l : {Label4, lblConfigurationWizard}) {
        QFont f = MakeFont("Tahoma", 14.25, true);
        l->setFont(f);
    }
    cmdSaveSummary = MakeControl<QPushButton>(summary, "cmdSaveSummary", 240, 1920, 2400, 495);
    cmdShowSummary = MakeControl<QPushButton>(summary, "cmdShowSummary", 2880, 1920, 2400, 495);
    for (int tab : {1, 2}) {
        QWidget* p = SSTabConfiguration->Page(tab);
        p->resize(summary->size());
        // Tab 1 holds flxConfiguration and tab 2 FlxSetUp; each member pointer is set only after
        // its grid is built and laid out.
        auto* grid = MakeControl<CellGrid>(p, QLatin1String(tab == 1 ? "flxConfiguration" : "FlxSetUp"));
        grid->SetCols(4);
        grid->SetBackColor(0xE0E0E0);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        FillPage(p, grid, {});
        (tab == 1 ? flxConfiguration : FlxSetUp) = grid;
    }
    cdlgSaveSummary = MakeControl<CommonDialog>(summary, "cdlgSaveSummary");
    // The file dialog opens once no transfer holds the device.
    connect(cmdSaveSummary, &QPushButton::clicked, this, [this] {
        // The page may be gone by the time the device is free; in that case the guarded pointer
        // makes the late call do nothing.
        OpenWhenDeviceFree(QStringLiteral("SaveSummary"), [self = QPointer<WizardPage>(this)] {
            if (self) self->cmdSaveSummary_Click();
        });
    });
    connect(cmdShowSummary, &QPushButton::clicked, this, &WizardPage::cmdShowSummary_Click);
}

void WizardPage::SetCaptions() {
    const std::pair<QLabel*, const char*> labels[] = {
        {Label4, "ME37"}, {lblConfigWizards1, "WZ1"}, {lblConfigWizards2, "WZ4"}};
    for (const auto& [label, key] : labels) label->setText(Caption(key));
    cmdSaveSummary->setText(Caption("ME33"));
    cmdShowSummary->setText(Caption("ME34"));
    SSTabConfiguration->SetTabCaption(0, Caption("WZ2"));
    SSTabConfiguration->SetTabCaption(1, Caption("MP37"));
    SSTabConfiguration->SetTabCaption(2, Caption("WZ3"));
}

bool InSummaryCategory(const clsRecipe& item, const QString& word) {
    // This is case-insensitive containment, not equality, so a category such as "Advanced Setup"
    // counts for Setup.
    return item.MasterCategory.contains(word, Qt::CaseInsensitive);
}

QString SummaryShownValue(const clsRecipe& item) {
    // Units follow the value, after a space, only when the display type is TEXT in any letter case
    // and the trimmed units are not NA; every other item shows the screen text alone.
    if (item.DisplayType.toUpper() != QLatin1String("TEXT")) return item.ScreenText;
    if (item.ParameterUnits.trimmed() == QLatin1String("NA")) return item.ScreenText;
    return item.ScreenText + QLatin1Char(' ') + item.ParameterUnits;
}

void WizardPage::LoadViewWizards() {
    ErrorTrap(QStringLiteral("ErrMainLoadViewWizardsHandler"), [&] {
        // The Summary tab comes to the front each time the page is loaded.
        SSTabConfiguration->SetTab(0);
        lblConfigurationWizard->setText(G.DeviceName);
        FillSummaryGrid(*flxConfiguration, QStringLiteral("Configuration"));
        FillSummaryGrid(*FlxSetUp, QStringLiteral("Setup"));
        const coll_WIZ_Menu& wizards = *Drivers().WIZ_MenuRows;
        // Names are appended rather than replacing earlier items. RefillWizardList clears the list
        // before calling this; a second call without that would list every wizard twice.
        for (int i = 1; i <= wizards.Count(); ++i) {
            lstWizards->addItem(wizards.Item(i).WizardName);
            QFont f = lstWizards->font();
            f.setUnderline(false);
            lstWizards->setFont(f);
        }
        // This entry is appended last, after every wizard name, and both lstWizards_DblClick and
        // WizardWindowFor treat the final entry as the operator display.
        lstWizards->addItem(Caption("WZ8"));
    });
}

void WizardPage::RefillWizardList() {
    lstWizards->clear();
    LoadViewWizards();
}

void WizardPage::ResizeColumns() {
    // Only the column widths follow a new size, using the same split as FillSummaryGrid; rows and
    // text stay as they are.
    for (CellGrid* grid : {flxConfiguration, FlxSetUp}) {
        const double W = grid->ColumnRoom();
        const double widths[4] = {W / 6, W / 6, W / 3, W / 3};
        for (int c = 0; c < 4; ++c) grid->SetColWidth(c, int(std::nearbyint(widths[c])));
    }
}

void WizardPage::lstWizards_DblClick() {
    ErrorTrap(QStringLiteral("ErrMainlstWizardsDblClickHandler"), [&] {
        const int index = lstWizards->currentRow();
        // currentRow is -1 when no entry is current, and nothing opens then.
        if (index < 0) return;
        const QString text = lstWizards->item(index)->text();
        StatusBar* bar = m_main.sbarMain;
        QFont f = bar->font();
        f.setBold(false);
        bar->setFont(f);
        // The final entry opens the operator display without setting the SBAR5 text in panel 1.
        if (index + 1 == lstWizards->count()) {
            OpenWhenDeviceFree(QStringLiteral("OperatorDisplay"), [] { MainOpenings().OperatorDisplay(); });
            return;
        }
        bar->Panels(1).SetText(Caption("SBAR5"));
        switch (WizardWindowFor(index, lstWizards->count(), text, *Drivers().WIZ_MenuRows)) {
        case WizardWindow::Calibration:
            OpenWhenDeviceFree(QStringLiteral("CalibrationWizard"),
                               [] { MainOpenings().CalibrationWizard(); });
            break;
        default:
            // It opens once no transfer holds the device: opened inside a transfer's wait, the
            // transfer would go on after the wizard closed and store the device's values over
            // what the user set in it. Another wizard double-clicked meanwhile opens in its turn,
            // once this one has closed.
            OpenWhenDeviceFree(QStringLiteral("ConfigureWizard"), text,
                               [text] { MainOpenings().ConfigureWizard(text); });
            break;
        }
    });
}

void PadSummaryNames(CellGrid& grid, int length) {
    for (int row = 1; row < grid.Rows(); ++row) {
        const QString name = grid.TextMatrix(row, 2);
        // Names shorter than length get trailing blanks; a name that is already as long or longer
        // is left untouched, so padding only ever lengthens. The grid cells keep the blanks after
        // the call.
        if (name.size() < length) grid.SetTextMatrix(row, 2, name.leftJustified(length, QLatin1Char(' ')));
    }
}

// Builds the summary's first line from the SUM2 caption, the driver name, " : " and the time.
QString SummaryTitle(const QString& driverName, const QString& time) {
    return Caption("SUM2") + driverName + QStringLiteral(" : ") + time;
}

// Builds the saved file's text: the title, then a configuration section and a setup section. Each
// section has a heading caption and a column-headings caption between long rules, and every row is
// followed by a long rule.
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
    // Padding writes into the grids, which is why they are taken by non-const reference; rows come
    // out in the grids' sorted order.
    PadSummaryNames(configuration, FilePadding);
    PadSummaryNames(setup, FilePadding);
    for (int row = 1; row < configuration.Rows(); ++row) {
        // Each row is address, type, name padded to 40 characters, and value, separated by tabs.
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

// Builds the text for the recipe print window. It follows the file's layout, but puts the recipe
// comment under the title, rules around each heading, and no rules between rows.
QString ShownSummaryText(CellGrid& configuration, CellGrid& setup, const QString& title,
                         const QString& comment) {
    QString out;
    auto line = [&](const QString& text) { out += text + CrLf; };
    // The column headings, one field each, so that each stands over its column.
    auto headings = [&](const char* key) {
        const QString text = Caption(key);
        // The caption is split at tabs or at runs of two or more blanks. For example, "A  B  C  D"
        // yields four fields that are joined by tabs; a caption that splits into any other count
        // is kept whole.
        const QStringList words =
            text.trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}|\\t")), Qt::SkipEmptyParts);
        line(words.size() == 4 ? words.join(QLatin1Char('\t')) : text);
    };
    line(title + ShortRule);
    line({});
    line(comment);
    line(ShortRule);
    line({});
    line({});
    line(LongRule);
    line(Caption("SUM3"));
    line(LongRule);
    headings("SUM4");
    line(LongRule);
    line({});
    // The grids' names are padded as a later saved file expects them; the shown rows stand in
    // columns of their own (one tab between fields), so they carry the names without the blanks.
    PadSummaryNames(configuration, ShownPadding);
    PadSummaryNames(setup, ShownPadding);
    auto rows = [&](CellGrid& grid) {
        for (int row = 1; row < grid.Rows(); ++row) {
            QString name = grid.TextMatrix(row, 2);
            while (name.endsWith(QLatin1Char(' '))) name.chop(1);
            line(grid.TextMatrix(row, 0) + QLatin1Char('\t') + grid.TextMatrix(row, 1) + QLatin1Char('\t') +
                 name + QLatin1Char('\t') + grid.TextMatrix(row, 3));
        }
    };
    rows(configuration);
    line({});
    line(LongRule);
    line({});
    line(Caption("SUM5"));
    line(LongRule);
    headings("SUM6");
    line(LongRule);
    line({});
    rows(setup);
    return out;
}

bool WriteSummaryFile(const QString& path, const QString& text, QString* error) {
    // The text is written as UTF-8 bytes, and error is passed along for the reason when the write
    // fails.
    return WholeFile::Write(path, text.toUtf8(), error);
}

// ---- The summary commands ----------------------------------------------------------------------

// Save Summary: the file the user names (an existing one only once the user let it be replaced,
// see CommonDialog::ShowSave). A file that cannot be written is reported; nothing is written
// then.
void WizardPage::cmdSaveSummary_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdSaveSummaryClickHandler"), [&] {
        cdlgSaveSummary->DialogTitle = Caption("SUM1");
        cdlgSaveSummary->DefaultExt = QStringLiteral("*.txt");
        cdlgSaveSummary->Filter = QStringLiteral("Summary Files(*.txt)|*.txt");
        // The name is cleared before the dialog opens, so an empty name afterwards means no file
        // was chosen and nothing is written.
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
void WizardPage::cmdShowSummary_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdShowSummaryClickHandler"), [&] {
        const QString title = SummaryTitle(DriverName(), LogTime());
        const QString text = ShownSummaryText(*flxConfiguration, *FlxSetUp, title, G.RecipeComment);
        frmRecipePrint::Instance()->AppendText(text);
        ShowRecipePrintWindow();
    });
}
