// Every window of the program, opened at its design size in each of the five languages of the
// real text table: the text of every label, button, check box, option, frame and tab fits its
// control (its width in the control's font, wrapped where the control wraps, against the
// control's room). The test lists every misfit by window, control, language and text.
// Controls that a window shows only while it is used are measured with the texts they show then;
// with the sample driver of each language, the wizards are walked screen by screen and the expert
// view category by category, and the driver's names, options and screen texts are measured in
// their labels, lists, grid cells and tree nodes.
#include "app/SelectLanguage.h"
#include "app/frmAbout.h"
#include "app/frmHTTPTest.h"
#include "app/frmOptionScreen.h"
#include "app/frmSelect.h"
#include "app/frmSplash.h"
#include "app/frmWarning.h"
#include "comms/DriverLoad.h"
#include "comms/modFile.h"
#include "commsui/frmAutoOption.h"
#include "commsui/frmMT.h"
#include "commsui/frmProperties.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "commsui/frmTarkel.h"
#include "commsui/frmTest.h"
#include "commsui/frmTestConnection.h"
#include "core/modErrorHandling.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSaveComments.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "printing/frmPageSetup.h"
#include "printing/frmPreview.h"
#include "printing/frmRecipePrint.h"
#include "printing/frmSearch.h"
#include "rules/modBaseparam.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/LanguageTable.h"
#include "support/SampleDriver.h"
#include "support/TempAppFolder.h"
#include "widgets/CellGrid.h"
#include "widgets/TabControl.h"
#include "wizards/frmCalibrationWizard.h"
#include "wizards/frmConfigureWizard.h"
#include "wizards/frmOperatorDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const char* const kLanguages[] = {"English", "French", "German", "Italian", "Spanish"};

// The texts of one language of the program's text table, as the start-up loads them.
void LoadLanguage(const QString& language) {
    G.LanguageTexts.Clear();
    UseLanguage(language);
}

// Why the text of a control does not fit; empty when it fits.
struct Fit {
    QString Text;
    QString Misfit;
};

QString Need(QSize need, QSize room) {
    return QStringLiteral("needs %1 x %2, has %3 x %4")
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height());
}

QString Over(QSize need, QSize room) {
    return need.width() > room.width() || need.height() > room.height() ? Need(need, room) : QString();
}

Fit LabelFit(const QLabel* label) {
    const QString text = label->text();
    if (text.isEmpty() || !label->pixmap().isNull()) return {};
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(label->font());
        doc.setHtml(text);
        if (label->wordWrap()) doc.setTextWidth(room.width());
        const QSize need(int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height())));
        return {text, Over(need, room.size())};
    }
    const QFontMetrics fm(label->font());
    const int flags = label->buddy() ? Qt::TextShowMnemonic : 0;
    QSize need;
    if (label->wordWrap()) {
        need = fm.boundingRect(QRect(0, 0, room.width(), 100000), flags | Qt::TextWordWrap, text).size();
        // A word longer than the line is cut, not wrapped.
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            need.setWidth(std::max(need.width(), fm.horizontalAdvance(word)));
    } else {
        need = fm.size(flags, text);
    }
    return {text, Over(need, room.size())};
}

Fit ButtonFit(const QAbstractButton* button) {
    const QString text = button->text();
    if (text.isEmpty()) return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<const QPushButton*>(button))
        return {};
    QRect room = button->style()->subElementRect(contents, &option, button);
    if (contents == QStyle::SE_PushButtonContents) {
        // The label is drawn inside the button's frame.
        const int frame = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2;
        room.adjust(frame, 0, -frame, 0);
    }
    const QFontMetrics fm(button->font());
    QSize need = fm.size(Qt::TextShowMnemonic, text);
    if (!option.icon.isNull()) need.rwidth() += option.iconSize.width() + 4;
    return {text, Over(need, room.size())};
}

Fit FrameFit(const QGroupBox* box) {
    const QString title = box->title();
    if (title.isEmpty()) return {};
    const QFontMetrics fm(box->font());
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = title;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const QSize need(label.left() + fm.size(Qt::TextShowMnemonic, title).width() + label.left(),
                     label.height());
    return {title, Over(need, box->size())};
}

Fit TabsFit(const QTabBar* bar) {
    QStringList texts;
    int need = 0;
    for (int i = 0; i < bar->count(); ++i) {
        texts << bar->tabText(i);
        need += bar->tabRect(i).width();
    }
    const QSize room(bar->width(), bar->height());
    return {texts.join(QStringLiteral(" | ")),
            need > room.width() ? Need(QSize(need, room.height()), room) : QString()};
}

// True when the control shows with its window: it and every container up to the window are shown,
// or are pages of a tabbed container (each page shows when its tab is chosen).
bool Shown(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        const bool page = qobject_cast<const TabControl*>(p->parentWidget()) ||
                          qobject_cast<const QStackedWidget*>(p->parentWidget());
        if (p->isHidden() && !page) return false;
    }
    return true;
}

// The entries of a drop-down list: the longest that does not fit the box's text field.
Fit ComboFit(const QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics fm(combo->font());
    Fit worst;
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        const int need =
            fm.horizontalAdvance(text) + (combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4);
        if (need > room.width() && need > widest) {
            widest = need;
            worst = {text, Need(QSize(need, fm.height()), room.size())};
        }
    }
    return worst;
}

// The cells of a grid whose text the column cuts, one line each ("row r, column c").
QStringList GridMisfits(const CellGrid* grid) {
    QStringList lines;
    const int cellMargin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int headerMargin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid);
    for (int c = 0; c < grid->Cols(); ++c) {
        const int room = grid->columnWidth(c);
        if (room <= 0 || grid->isColumnHidden(c)) continue;
        for (int r = 0; r < grid->Rows(); ++r) {
            const QString text = grid->TextMatrix(r, c);
            if (text.isEmpty()) continue;
            const bool header = r == 0 && grid->horizontalHeader()->isVisible();
            const QFontMetrics fm(header ? grid->horizontalHeader()->font() : grid->font());
            const int need = fm.horizontalAdvance(text) + (header ? headerMargin : cellMargin);
            if (need > room)
                lines << QStringLiteral("row %1 column %2\t%3\t%4")
                             .arg(r)
                             .arg(c)
                             .arg(text, Need(QSize(need, fm.height()), QSize(room, grid->rowHeight(0))));
        }
    }
    return lines;
}

// The nodes of a tree (all expanded) that its width cuts, one line each.
QStringList TreeMisfits(QTreeWidget* tree) {
    QStringList lines;
    tree->expandAll();
    const QFontMetrics fm(tree->font());
    const int room = tree->viewport()->width();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
        const int indent = tree->indentation() * (depth + (tree->rootIsDecorated() ? 1 : 0));
        const int icon = (*it)->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
        const int need = indent + icon + fm.horizontalAdvance((*it)->text(0)) + 6;
        if (need > room)
            lines << QStringLiteral("node\t%1\t%2")
                         .arg((*it)->text(0), Need(QSize(need, fm.height()), QSize(room, 0)));
    }
    return lines;
}

// The rows of a list that cut their text, one line each: a row lower than a line of its font, or
// one whose text reaches out of it (the accents above capitals, the letters that reach below the
// line), the text placed as the list draws it: a line of the font, centred in the row.
QStringList ListMisfits(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        if (item->text().isEmpty() || item->isHidden()) continue;
        const QFontMetrics fm(item->data(Qt::FontRole).isValid() ? item->font() : list->font());
        const QRect row = list->visualItemRect(item);
        const int baseline = row.top() + (row.height() - fm.height()) / 2 + fm.ascent();
        const QRect ink = fm.tightBoundingRect(item->text()).translated(0, baseline);
        if (row.height() < fm.lineSpacing() || ink.top() < row.top() || ink.bottom() > row.bottom())
            lines << QStringLiteral("row %1\t%2\t%3")
                         .arg(i)
                         .arg(item->text(),
                              QStringLiteral("its text reaches from %1 to %2 and needs a line of %3; the row "
                                             "runs from %4 to %5")
                                  .arg(ink.top())
                                  .arg(ink.bottom())
                                  .arg(fm.lineSpacing())
                                  .arg(row.top())
                                  .arg(row.bottom()));
    }
    return lines;
}

// Whether the text of one control fits it; empty for a control that shows no text of its own.
Fit FitOf(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) return LabelFit(label);
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return ButtonFit(button);
    if (const auto* box = qobject_cast<const QGroupBox*>(w)) return FrameFit(box);
    if (const auto* bar = qobject_cast<const QTabBar*>(w)) return TabsFit(bar);
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return ComboFit(combo);
    return {};
}

// The control's documented name, or the nearest named container's with the control's class.
QString ControlName(const QWidget* w, const QWidget* window) {
    QString control = w->objectName();
    for (const QWidget* p = w->parentWidget(); control.isEmpty() && p && p != window; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            control = p->objectName() + QStringLiteral("/") + w->metaObject()->className();
    return control;
}

QString Line(const QString& window, const QString& control, const QString& language, const Fit& fit) {
    return QStringLiteral("%1 %2 [%3] \"%4\": %5").arg(window, control, language, fit.Text, fit.Misfit);
}

// The misfits among the window's controls, one line each.
QStringList Misfits(QWidget* window, const QString& name, const QString& language) {
    QStringList lines;
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (w->width() <= 0 || w->height() <= 0 || !Shown(w, window)) continue;
        const QString control = ControlName(w, window);
        if (const auto* grid = qobject_cast<const CellGrid*>(w)) {
            for (const QString& cell : GridMisfits(grid)) {
                const QStringList part = cell.split(QLatin1Char('\t'));
                lines << Line(name, control + QLatin1Char(' ') + part[0], language, {part[1], part[2]});
            }
            continue;
        }
        if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            for (const QString& row : ListMisfits(list)) {
                const QStringList part = row.split(QLatin1Char('\t'));
                lines << Line(name, control + QLatin1Char(' ') + part[0], language, {part[1], part[2]});
            }
            continue;
        }
        if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            for (const QString& node : TreeMisfits(tree)) {
                const QStringList part = node.split(QLatin1Char('\t'));
                lines << Line(name, control + QLatin1Char(' ') + part[0], language, {part[1], part[2]});
            }
            continue;
        }
        const Fit fit = FitOf(w);
        if (!fit.Misfit.isEmpty()) lines << Line(name, control, language, fit);
        // Buttons side by side do not cover each other (each pair told once).
        if (!qobject_cast<const QPushButton*>(w)) continue;
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype k = siblings.indexOf(w) + 1; k < siblings.size(); ++k) {
            const auto* other = qobject_cast<const QPushButton*>(siblings[k]);
            if (other && Shown(other, window) && other->geometry().intersects(w->geometry()))
                lines << QStringLiteral("%1 %2 [%3] overlaps %4")
                             .arg(name, control, language, ControlName(other, window));
        }
    }
    return lines;
}

QString T(const char* key) {
    return G.LanguageTexts.Item(QLatin1String(key));
}

// A control that the window shows, or gives other texts, only while it is used: it is checked
// with each text it shows then, or with its own text when no texts are given.
struct InUse {
    const char* Control;
    std::function<QStringList()> Texts = {};
};

QStringList InUseMisfits(QWidget* window, const QString& name, const QString& language, const InUse& use) {
    auto* w = window->findChild<QWidget*>(QLatin1String(use.Control));
    if (!w)
        return {
            QStringLiteral("%1 %2 [%3]: no such control").arg(name, QLatin1String(use.Control), language)};
    auto* label = qobject_cast<QLabel*>(w);
    auto* button = qobject_cast<QAbstractButton*>(w);
    const QString before = label ? label->text() : button ? button->text() : QString();
    const QStringList texts = use.Texts ? use.Texts() : QStringList{before};
    QStringList lines;
    for (const QString& text : texts) {
        if (label) label->setText(text);
        if (button) button->setText(text);
        const Fit fit = FitOf(w);
        if (!fit.Misfit.isEmpty()) lines << Line(name, QLatin1String(use.Control), language, fit);
    }
    if (label) label->setText(before);
    if (button) button->setText(before);
    return lines;
}

struct Window {
    const char* Name;
    std::function<QWidget*()> Open;
    std::function<void()> Close;
    // Brings the window to another state whose texts show (a second screen, another page);
    // false when there is none left.
    std::function<bool(int)> Step = {};
    // Controls hidden at the start, or given other texts, while the window is used.
    std::vector<InUse> Used = {};
};

// Steps made of a list of actions, which `make` lists once the window has opened; an action may
// insert more actions after itself (at WalkPosition(), the place after it).
using Actions = std::vector<std::function<void()>>;
int& WalkPosition() {
    static int position = 0;
    return position;
}
std::function<bool(int)> Walk(std::function<void(std::shared_ptr<Actions>)> make) {
    auto actions = std::make_shared<Actions>();
    return [actions, make](int step) {
        if (step == 0) {
            actions->clear();
            make(actions);
        }
        if (step >= int(actions->size())) return false;
        WalkPosition() = step + 1;
        const std::function<void()> action = (*actions)[size_t(step)];
        action();
        return true;
    };
}

template <class T> Window Plain(const char* name, std::vector<InUse> used = {}) {
    return {
        name, [] { return static_cast<QWidget*>(T::Instance()); }, [] { T::Unload(); }, {}, std::move(used)};
}

// What the read and send wizards show on their later screens; `key` describes the transfer.
std::vector<InUse> RecipeWizardInUse(const char* key, std::function<QStringList()> status) {
    return {
        {"lblReadRecipeDescription",
         [key] {
             return QStringList{T("RR11"), T(key)};
         }},
        {"lblProtocol1", [] { return QStringList{T("RR13")}; }},
        {"cmdSettings"},
        {"cmdAutoDetect"},
        {"lblCommsSettings"},
        // A press while another transfer holds the device.
        {"lblCommsSettings", [] { return QStringList{T("BUSY2")}; }},
        {"lblReadRecipeDescription",
         [] {
             return QStringList{T("BUSY2"), T("BUSY5")};
         }},
        // How the transfer ended shows in the status line and the description.
        {"lblReadStatus", [status] { return status(); }},
        {"lblReadRecipeDescription", [status] { return status(); }},
        {"cmdNext", [] { return QStringList{T("COMM13")}; }},
        // Why the transfer failed, where the program knows it.
        {"lblFailureCause",
         [] {
             return QStringList{T("PV423"), T("PV424"), T("PV429")};
         }},
    };
}

class WindowTextFit : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousEnd = SetEndProgramHandler([] {});
        G.DeviceName = QStringLiteral("Dev100");
    }
    void TearDown() override { SetEndProgramHandler(m_previousEnd); }

    QStringList Check(const Window& window, const QString& language) {
        QStringList lines;
        QWidget* w = nullptr;
        try {
            w = window.Open();
        } catch (const AppError& e) {
            return {QStringLiteral("%1 [%2]: does not open: %3")
                        .arg(QLatin1String(window.Name), language, e.Description)};
        } catch (...) {
            return {QStringLiteral("%1 [%2]: does not open").arg(QLatin1String(window.Name), language)};
        }
        if (!w) return {QStringLiteral("%1 [%2]: does not open").arg(QLatin1String(window.Name), language)};
        w->show();
        QApplication::processEvents();
        lines << Misfits(w, QLatin1String(window.Name), language);
        for (const InUse& use : window.Used)
            lines << InUseMisfits(w, QLatin1String(window.Name), language, use);
        for (int step = 0; window.Step && window.Step(step); ++step) {
            QApplication::processEvents();
            lines << Misfits(w, QLatin1String(window.Name), language);
        }
        window.Close();
        QApplication::processEvents();
        lines.removeDuplicates();
        return lines;
    }

    TempAppFolder m_app;
    DialogResponder m_boxes;
    std::function<void()> m_previousEnd;
};

// The splash window with its texts, without the start-up that its load runs.
QPointer<frmSplash>& SplashWindow() {
    static QPointer<frmSplash> splash;
    return splash;
}
frmSplash* Splash() {
    QPointer<frmSplash>& splash = SplashWindow();
    if (!splash) {
        splash = new frmSplash;
        splash->ShowTexts();
    }
    return splash;
}

std::vector<Window> AllWindows() {
    return {
        Plain<SelectLanguage>("SelectLanguage"),
        Plain<frmSelect>("frmSelect", {{"lblLoad", [] { return QStringList{T("BUSY2")}; }}}),
        Plain<frmWarning>("frmWarning"),
        Plain<frmAbout>("frmAbout"),
        Plain<frmOptionScreen>("frmOptionScreen"),
        Plain<frmHTTPTest>("frmHTTPTest"),
        {
            "frmSplash",
            [] { return static_cast<QWidget*>(Splash()); },
            [] { delete Splash(); },
        },
        {"frmMain",
         [] {
             frmMain* main = frmMain::Instance();
             main->resize(main->minimumSize());
             return static_cast<QWidget*>(main);
         },
         [] { frmMain::Release(); },
         [](int step) {
             if (step >= 5) return false;
             frmMain::Instance()->SSTabMain->SetTab(step);
             return true;
         },
         {{"cboTimePeriod"},
          {"lblCurrentStatus",
           [] {
               return QStringList{
                   T("MAIN1"), T("MAIN2") + LogTime(),
                   T("DS8"),   T("PV375"),
                   T("BUSY1"), T("PV425"),
                   T("PV426"), T("PV430"),
                   T("PV449"), T("MAIN2") + LogTime() + QLatin1Char(' ') + T("PV450").arg(120)};
           }},
          {"cmdAutoUpdate",
           [] {
               return QStringList{T("DS4"), T("DS6"), T("DS10")};
           }}}},
        Plain<frmSaveComments>("frmSaveComments"),
        Plain<frmProperties>("frmProperties", {{"lblWaiting", [] { return QStringList{T("BUSY4")}; }}}),
        Plain<frmAutoOption>("frmAutoOption"),
        Plain<frmReadRecipe>(
            "frmReadRecipe",
            RecipeWizardInUse(
                "RR12",
                [] {
                    return QStringList{
                        T("RR2"),
                        T("RR17"),
                        T("PV448"),
                        T("RR18") + QStringLiteral(" Setpoint 1"),
                        T("PV375"),
                        T("PV301") + QStringLiteral(" 120   ") + T("PV303") + QStringLiteral(" 120")};
                })),
        Plain<frmSendRecipe>("frmSendRecipe",
                             RecipeWizardInUse("SR2",
                                               [] {
                                                   return QStringList{T("SR3"), T("PV448"),
                                                                      T("PV302") + QStringLiteral(" 120   ") +
                                                                          T("PV303") +
                                                                          QStringLiteral(" 120")};
                                               })),
        Plain<frmTest>("frmTest"),
        Plain<frmTestConnection>("frmTestConnection", {{"Label1"},
                                                       {"Label2"},
                                                       {"Label3"},
                                                       {"Label4"},
                                                       {"Label5"},
                                                       {"Label6"},
                                                       {"lblHelp",
                                                        [] {
                                                            return QStringList{T("TC7"), T("TC8")};
                                                        }}}),
        Plain<frmMT>("frmMT"),
        Plain<frmTarkel>("frmTarkel"),
        Plain<frmPageSetup>("frmPageSetup"),
        Plain<frmPreview>("frmPreview"),
        Plain<frmRecipePrint>("frmRecipePrint"),
        Plain<frmSearch>("frmSearch"),
        Plain<frmConfigureWizard>("frmConfigureWizard"),
        Plain<frmCalibrationWizard>("frmCalibrationWizard",
                                    {{"lblCalibrationStatus",
                                      [] {
                                          return QStringList{T("CW4"),
                                                             T("CW6"),
                                                             T("CW7") + QStringLiteral("(12)"),
                                                             T("CW8"),
                                                             T("CW9"),
                                                             T("CW10") + QStringLiteral(" : 10"),
                                                             QStringLiteral("Calibration Failed"),
                                                             T("BUSY3")};
                                      }},
                                     {"cmdCalibrate"},
                                     {"cmdNext", [] { return QStringList{T("COMM13")}; }}}),
        Plain<frmOperatorDisplay>("frmOperatorDisplay",
                                  {{"lblMessage",
                                    [] {
                                        return QStringList{T("OPD4"), T("BUSY3"), T("BUSY2"), T("OPD5")};
                                    }}}),
    };
}

TEST_F(WindowTextFit, EveryCaptionFitsItsControlInEveryLanguage) {
    const std::vector<Window> windows = AllWindows();
    QStringList misfits;
    for (const char* language : kLanguages) {
        LoadLanguage(QLatin1String(language));
        for (const Window& window : windows) {
            LoadLanguage(QLatin1String(language)); // a window's load may have changed them
            misfits << Check(window, QLatin1String(language));
        }
    }
    EXPECT_TRUE(misfits.isEmpty()) << misfits.size() << " misfits:\n"
                                   << misfits.join(QLatin1Char('\n')).toStdString();
}

// The sample driver of `language`, loaded as the selection dialog's Go loads it.
bool LoadSampleDriver(const TempAppFolder& app, const QString& language) {
    SampleDriver::Install(app.Path(), language);
    G.DeviceName = SampleDriver::DeviceName;
    frmSelect* select = frmSelect::Instance();
    select->cmbDrivers->clear();
    select->cmbDrivers->addItem(SampleDriver::DriverName);
    NewDriverCollections();
    if (!FillCollections(SampleDriver::DriverName)) return false;
    ApplyRangeRules();
    ReCalculationValues();
    return true;
}

// The configuration wizards of the loaded driver (not the calibration wizard), by name, with
// their number of screens.
QList<QPair<QString, int>> ConfigurationWizards() {
    QList<QPair<QString, int>> wizards;
    for (const cls_WIZ_Menu& menu : *Drivers().WIZ_MenuRows)
        if (menu.WizardID != QLatin1String("WIZCalibration"))
            wizards.append({menu.WizardName, menu.NumberOfScreens});
    return wizards;
}

// The windows that show the driver's texts, walked through every page, screen and editor.
std::vector<Window> DriverWindows() {
    return {
        {"frmMain",
         [] {
             frmMain* main = frmMain::Instance();
             main->resize(main->minimumSize());
             main->mnuExpertView_Click();
             main->SSTabExpertView->SetTab(0);
             return static_cast<QWidget*>(main);
         },
         [] { frmMain::Release(); }, Walk([](auto steps) {
             frmMain* main = frmMain::Instance();
             main->trvExpert->expandAll();
             for (QTreeWidgetItemIterator it(main->trvExpert); *it; ++it) {
                 if (IsParameterLeaf(*it)) continue;
                 QTreeWidgetItem* node = *it;
                 // The category's parameters, then the editor of each of them.
                 steps->push_back([node, list = steps.get()] {
                     frmMain* m = frmMain::Instance();
                     m->trvExpert->setCurrentItem(node);
                     m->trvExpert_Click();
                     m->MSFlexExpertData->Sync();
                     std::vector<std::function<void()>> rows;
                     for (int r = 1; r < m->MSFlexExpertData->Rows(); ++r)
                         rows.push_back([r] {
                             frmMain* f = frmMain::Instance();
                             f->MSFlexExpertData->SetRow(r);
                             f->MSFlexExpertData_Click();
                         });
                     list->insert(list->begin() + WalkPosition(), rows.begin(), rows.end());
                 });
             }
             steps->push_back([] { frmMain::Instance()->SSTabExpertView->SetTab(1); });
             steps->push_back([] { frmMain::Instance()->mnuConWizard_Click(); });
             for (int tab = 1; tab < 3; ++tab)
                 steps->push_back([tab] { frmMain::Instance()->SSTabConfiguration->SetTab(tab); });
         })},
        {"frmConfigureWizard",
         [] {
             frmConfigureWizard* w = frmConfigureWizard::Instance();
             const auto wizards = ConfigurationWizards();
             w->PresentWizard = wizards.isEmpty() ? QString() : wizards.first().first;
             w->LoadWindow();
             return static_cast<QWidget*>(w);
         },
         [] { frmConfigureWizard::Unload(); }, Walk([](auto steps) {
             const auto wizards = ConfigurationWizards();
             for (qsizetype i = 0; i < wizards.size(); ++i) {
                 if (i > 0)
                     steps->push_back([name = wizards[i].first] {
                         frmConfigureWizard* w = frmConfigureWizard::Instance();
                         w->PresentWizard = name;
                         w->LoadWindow();
                     });
                 for (int screen = 2; screen <= wizards[i].second; ++screen)
                     steps->push_back([] { frmConfigureWizard::Instance()->cmdNext->click(); });
             }
         })},
        {"frmCalibrationWizard", [] { return static_cast<QWidget*>(frmCalibrationWizard::Instance()); },
         [] { frmCalibrationWizard::Unload(); }, Walk([](auto steps) {
             for (int row = 1; row < frmCalibrationWizard::Instance()->lstCalibration->count(); ++row)
                 steps->push_back(
                     [row] { frmCalibrationWizard::Instance()->lstCalibration->setCurrentRow(row); });
         })},
        Plain<frmOperatorDisplay>("frmOperatorDisplay"),
        Plain<frmRecipePrint>("frmRecipePrint"),
        Plain<frmSearch>("frmSearch"),
    };
}

TEST_F(WindowTextFit, EveryTextOfTheSampleDriverFitsItsControlInEveryLanguage) {
    QStringList misfits;
    for (const char* language : kLanguages) {
        LoadLanguage(QLatin1String(language));
        ASSERT_TRUE(LoadSampleDriver(m_app, QLatin1String(language))) << language;
        for (const Window& window : DriverWindows()) {
            LoadLanguage(QLatin1String(language));
            misfits << Check(window, QLatin1String(language));
        }
        frmSelect::Unload();
    }
    EXPECT_TRUE(misfits.isEmpty()) << misfits.size() << " misfits:\n"
                                   << misfits.join(QLatin1Char('\n')).toStdString();
}

// Shows every window in German and French (or the languages SHOT_LANGUAGES names, separated by
// commas) under a real display and takes a screenshot of the screen for each (ImageMagick's
// import, installed by hand):
//   xvfb-run -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb SHOT_DIR=/tmp/shots parvane_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*ShowWindowsInGermanAndFrench*'
TEST_F(WindowTextFit, DISABLED_ShowWindowsInGermanAndFrench) {
    const QString dir = qEnvironmentVariable("SHOT_DIR", QStringLiteral("/tmp"));
    QDir().mkpath(dir);
    const QStringList languages =
        qEnvironmentVariable("SHOT_LANGUAGES", QStringLiteral("German,French")).split(QLatin1Char(','));
    for (const QString& language : languages) {
        LoadLanguage(language);
        for (const Window& window : AllWindows()) {
            LoadLanguage(language);
            QWidget* w = window.Open();
            if (!w) continue;
            w->show();
            w->raise();
            const auto shot = [&](int step) {
                for (int i = 0; i < 5; ++i) {
                    QApplication::processEvents();
                    QThread::msleep(40);
                }
                QProcess::execute(QStringLiteral("import"),
                                  {QStringLiteral("-window"), QStringLiteral("root"),
                                   QStringLiteral("%1/%2-%3-%4.png")
                                       .arg(dir, language, QLatin1String(window.Name))
                                       .arg(step)});
            };
            shot(0);
            for (int step = 0; window.Step && window.Step(step); ++step) shot(step + 1);
            window.Close();
            QApplication::processEvents();
        }
    }
}

} // namespace
