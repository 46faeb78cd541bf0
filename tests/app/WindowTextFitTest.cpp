// Every window of the program, opened at its design size in each of the five languages of the
// real text table: the text of every label, button, check box, option, frame and tab fits its
// control (its width in the control's font, wrapped where the control wraps, against the
// control's room). The test lists every misfit by window, control, language and text.
#include "app/SelectLanguage.h"
#include "app/frmAbout.h"
#include "app/frmHTTPTest.h"
#include "app/frmOptionScreen.h"
#include "app/frmSelect.h"
#include "app/frmSplash.h"
#include "app/frmWarning.h"
#include "commsui/frmAutoOption.h"
#include "commsui/frmMT.h"
#include "commsui/frmProperties.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "commsui/frmTarkel.h"
#include "commsui/frmTest.h"
#include "commsui/frmTestConnection.h"
#include "core/modErrorHandling.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSaveComments.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "printing/frmPageSetup.h"
#include "printing/frmPreview.h"
#include "printing/frmRecipePrint.h"
#include "printing/frmSearch.h"
#include "state/Globals.h"
#include "support/LanguageTable.h"
#include "support/TempAppFolder.h"
#include "widgets/TabControl.h"
#include "wizards/frmCalibrationWizard.h"
#include "wizards/frmConfigureWizard.h"
#include "wizards/frmOperatorDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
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
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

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

// The misfits among the window's controls, one line each.
QStringList Misfits(const QWidget* window, const QString& name, const QString& language) {
    QStringList lines;
    const auto children = window->findChildren<QWidget*>();
    for (const QWidget* w : children) {
        if (w->width() <= 0 || w->height() <= 0 || !Shown(w, window)) continue;
        Fit fit;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            fit = LabelFit(label);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            fit = ButtonFit(button);
        else if (const auto* box = qobject_cast<const QGroupBox*>(w))
            fit = FrameFit(box);
        else if (const auto* bar = qobject_cast<const QTabBar*>(w))
            fit = TabsFit(bar);
        if (fit.Misfit.isEmpty()) continue;
        QString control = w->objectName();
        for (const QWidget* p = w->parentWidget(); control.isEmpty() && p && p != window;
             p = p->parentWidget())
            if (!p->objectName().isEmpty())
                control = p->objectName() + QStringLiteral("/") + w->metaObject()->className();
        lines << QStringLiteral("%1 %2 [%3] \"%4\": %5").arg(name, control, language, fit.Text, fit.Misfit);
    }
    return lines;
}

struct Window {
    const char* Name;
    std::function<QWidget*()> Open;
    std::function<void()> Close;
    // Brings the window to another state whose texts show (a second screen, another page);
    // false when there is none left.
    std::function<bool(int)> Step = {};
};

template <class T> Window Plain(const char* name) {
    return {name, [] { return static_cast<QWidget*>(T::Instance()); }, [] { T::Unload(); }};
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
        Plain<frmSelect>("frmSelect"),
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
         }},
        Plain<frmSaveComments>("frmSaveComments"),
        Plain<frmProperties>("frmProperties"),
        Plain<frmAutoOption>("frmAutoOption"),
        Plain<frmReadRecipe>("frmReadRecipe"),
        Plain<frmSendRecipe>("frmSendRecipe"),
        Plain<frmTest>("frmTest"),
        Plain<frmTestConnection>("frmTestConnection"),
        Plain<frmMT>("frmMT"),
        Plain<frmTarkel>("frmTarkel"),
        Plain<frmPageSetup>("frmPageSetup"),
        Plain<frmPreview>("frmPreview"),
        Plain<frmRecipePrint>("frmRecipePrint"),
        Plain<frmSearch>("frmSearch"),
        Plain<frmConfigureWizard>("frmConfigureWizard"),
        Plain<frmCalibrationWizard>("frmCalibrationWizard"),
        Plain<frmOperatorDisplay>("frmOperatorDisplay"),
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

// Shows every window in German and French under a real display and takes a screenshot of the
// screen for each (ImageMagick's import, installed by hand):
//   xvfb-run -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb SHOT_DIR=/tmp/shots parvane_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*ShowWindowsInGermanAndFrench*'
TEST_F(WindowTextFit, DISABLED_ShowWindowsInGermanAndFrench) {
    const QString dir = qEnvironmentVariable("SHOT_DIR", QStringLiteral("/tmp"));
    QDir().mkpath(dir);
    for (const char* language : {"German", "French"}) {
        LoadLanguage(QLatin1String(language));
        for (const Window& window : AllWindows()) {
            LoadLanguage(QLatin1String(language));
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
                                       .arg(dir, QLatin1String(language), QLatin1String(window.Name))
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
