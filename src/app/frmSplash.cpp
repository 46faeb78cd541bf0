/*
 * Runs the program's start-up from the splash window. Form_Load works in a fixed order: it imports
 * and loads the settings and texts, refuses a second instance, clears driver-package leftovers,
 * fills the version texts, checks the screen size and may offer a display switch, scans for a
 * port, then shows the splash and its pictures, pauses and opens the selection dialog. Each
 * failure kind has its own handler: a program-ended signal is passed on; a start-up stop shows its
 * message and ends with its code; any other error is logged, shown in FailureBox and ends with
 * code 1.
 */
#include "app/frmSplash.h"

#include "app/SelectLanguage.h"
#include "app/StartUp.h"
#include "app/frmSelect.h"
#include "app/modDriverPackages.h"
#include "app/modSettings.h"
#include "app/modSettingsImport.h"
#include "comms/Delay.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "core/AppVersion.h"
#include "core/modErrorHandling.h"
#include "platform/AppFolder.h"
#include "platform/Display.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {

// The window's own picture: the program's name over a rule.
QPixmap Wordmark(QSize size) {
    // The pixmap takes the label's size and starts transparent, so the window's background shows
    // around the text and the rule.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    // The text is 11/20 of the height and sits in the top three quarters. For example, a
    // 44-pixel-high picture gets 24-pixel text (44*11/20 = 24.2, truncated) drawn in rows 0 to 33,
    // and the rule starts at row 35.
    f.setPixelSize(size.height() * 11 / 20);
    p.setFont(f);
    p.setPen(QColor(29, 63, 143));
    p.drawText(QRect(0, 0, size.width(), size.height() * 3 / 4), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Vantor Parvane"));
    // The rule spans the full width, starts two pixels below the text area and is three pixels
    // thick.
    p.fillRect(QRect(0, size.height() * 3 / 4 + 2, size.width(), 3), QColor(61, 114, 201));
    p.end();
    return pm;
}

// The path is taken relative to the program folder. A picture that does not load throws
// FileNotFound, which Form_Load's AppError handler turns into the failure box and the end of the
// program.
QPixmap Picture(const QString& relativePath) {
    const QString file = AppFolder::Join(relativePath);
    QPixmap pm(file);
    if (pm.isNull())
        ThrowRuntimeError(Err::FileNotFound, QStringLiteral("frmSplash"),
                          QStringLiteral("The picture %1 cannot be read").arg(file));
    return pm;
}

// The start-up's failure box: the text "MA11" when the texts hold it, else the built-in sentence
// that names the failure, in the language of the settings when they were read that far, else in
// the desktop's language.
void FailureBox(const QString& reason) {
    // Form_Load empties the text table before anything else, so until the texts are read this
    // check falls back to the built-in sentence with the reason filled in.
    if (G.LanguageTexts.Contains(QStringLiteral("MA11")))
        MsgBox(G.LanguageTexts.Item(QStringLiteral("MA11")), vbOKOnly);
    else
        MsgBox(QString::fromUtf8(StartUp::FailureSentence(G.LanguageName)).arg(reason),
               vbOKOnly | vbCritical);
}

} // namespace

frmSplash::frmSplash()
    : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    Named(this, QStringLiteral("frmSplash"));
    setFixedSize(Twips(7335), Twips(4245));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The window background takes the palette's Base colour, so autofill paints the whole splash
    // in it.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    imgHead = MakeControl<QLabel>(this, "imgHead", 0, 0, 10635, 1050);
    imgHead->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImgSplash = MakeControl<QLabel>(this, "ImgSplash", 120, 1320, 2400, 2400);
    ImgSplash->setScaledContents(true);
    Image2 = MakeControl<QLabel>(this, "Image2", 2520, 2280, 4695, 660);
    Image2->setScaledContents(true);
    // The wordmark is drawn after MakeControl has sized the label, so the picture matches the
    // label exactly.
    Image2->setPixmap(Wordmark(Image2->size()));
    // Two lines: the version and the revision.
    lblVersion = MakeControl<QLabel>(this, "lblVersion", 240, 3660, 2055, 495);
    lblVersion->setFont(MakeFont("Arial", 8.25, true));
    lblVersion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCopyRight = MakeControl<QLabel>(this, "lblCopyRight", 1920, 3720, 5175, 255);
    lblCopyRight->setAlignment(Qt::AlignCenter);
    ChangeFont(lblCopyRight, 8);
}

void frmSplash::Form_Unload(int&) {}

// Builds "MA13" text, major, ".", minor, a line break, then "MA14" text and the revision. For
// example, version 3.2 revision 15 gives "<MA13>3.2" over "<MA14>15".
void frmSplash::ShowTexts() {
    lblVersion->setText(G.LanguageTexts.Item(QStringLiteral("MA13")) + QString::number(AppVersion::Major) +
                        QLatin1Char('.') + QString::number(AppVersion::Minor) + QStringLiteral("\n") +
                        G.LanguageTexts.Item(QStringLiteral("MA14")) + QString::number(AppVersion::Revision));
    lblCopyRight->setText(G.LanguageTexts.Item(QStringLiteral("SPL2")));
}

void frmSplash::FillDatabase() {
    // The callback runs the first-run language choice modally and unloads it. When the user ended
    // the program there, it throws ProgramEnded with the exit code, and Form_Load rethrows that
    // untouched.
    Settings::FillDatabase([] {
        SelectLanguage* dialog = SelectLanguage::Instance();
        dialog->exec();
        const bool ended = dialog->ProgramEnded();
        SelectLanguage::Unload();
        if (ended) throw StartUp::ProgramEnded{EndProgramCode()};
    });
}

void frmSplash::MeasureScreen() {
    const QSize s = StartUp::ScreenSize();
    // The fields are 16-bit, so sizes are clamped into that range first; a width of 40000 would be
    // stored as 32767.
    ScreenResolutionX = int16_t(std::clamp(s.width(), -32768, 32767));
    ScreenResolutionY = int16_t(std::clamp(s.height(), -32768, 32767));
}

bool frmSplash::ChangeDisplayResolution(int32_t width, int32_t height) {
    try {
        // Result 0 means the switch took effect. Result 1 asks the user with the "MA16"/"MA17" box
        // titled "MA18", and Yes counts as success. Any other result, or an AppError, gives false.
        switch (StartUp::SwitchDisplay(width, height)) {
        case 0:
            return true;
        case 1:
            return MsgBox(G.LanguageTexts.Item(QStringLiteral("MA16")) + QStringLiteral("\r\n\r\n") +
                              G.LanguageTexts.Item(QStringLiteral("MA17")),
                          vbYesNo | vbInformation, G.LanguageTexts.Item(QStringLiteral("MA18"))) == vbYes;
        default:
            return false;
        }
    } catch (const AppError&) {
        return false;
    }
}

void frmSplash::Form_Load() {
    try {
        // Error boxes are turned off and the texts cleared before any step, so a failure this
        // early reaches FailureBox's built-in sentence.
        G.ShowErrorBoxes = 0;
        G.LanguageTexts.Clear();
        SettingsImport::ImportCopiedDatabase();
        FillDatabase();

        // When the instance lock is not taken, the "MA12" box is shown and the program ends with
        // code 0.
        if (!StartUp::TakeInstanceLock()) {
            MsgBox(G.LanguageTexts.Item(QStringLiteral("MA12")), vbOKOnly | vbInformation);
            StartUp::End(0);
        }
        // What a driver install or deletion stopped before its end left; one that another instance
        // (whatever its runtime folder, so its instance lock) is working in is passed over.
        DriverPackages::RemoveLeftovers();

        ShowTexts();

        MeasureScreen();
        // This branch applies only when both dimensions are below 800x600. Without a switch offer,
        // the start carries on at size class 0 and a blue log line gives the measured size. With
        // an offer, Yes tries 800x600, No ends with code 0, and Cancel carries on at class 0.
        if (ScreenResolutionX < 800 && ScreenResolutionY < 600 && !StartUp::DisplaySwitchOffered()) {
            // Nothing could answer Yes: the start goes on at the screen's size.
            G.ScreenSizeClass = 0;
            AddTextToBox(DiagnosticsLog(),
                         LogTime() + QStringLiteral(": ") +
                             G.LanguageTexts.Item(QStringLiteral("PV368"))
                                 .arg(ScreenResolutionX)
                                 .arg(ScreenResolutionY),
                         LogColour::Blue);
        } else if (ScreenResolutionX < 800 && ScreenResolutionY < 600) {
            const int answer = MsgBox(G.LanguageTexts.Item(QStringLiteral("MA9")) + QStringLiteral("\r\n") +
                                          G.LanguageTexts.Item(QStringLiteral("MA10")),
                                      vbYesNoCancel, G.LanguageTexts.Item(QStringLiteral("MA15")));
            G.ScreenSizeClass = 0;
            if (answer == vbYes)
                ChangeDisplayResolution(800, 600);
            else if (answer == vbNo)
                StartUp::End(0);
        }
        // The screen is measured again because a switch may have changed it. Exactly 800x600 gives
        // class 1 and at least 1024x768 gives class 2; any other size leaves the class as it was.
        MeasureScreen();
        if (ScreenResolutionX == 800 && ScreenResolutionY == 600)
            G.ScreenSizeClass = 1;
        else if (ScreenResolutionX >= 1024 && ScreenResolutionY >= 768)
            G.ScreenSizeClass = 2;

        // The scan starts from port 1. Its AppError failures are swallowed here, so a missing port
        // never reaches the start-up's failure handler.
        G.CommPortNumber = 1;
        try {
            FindCommPort();
        } catch (const AppError&) {
            // The port scan goes on past its failures; the start goes on without a port.
        }

        // The window is shown before its pictures are set. A picture that fails throws after the
        // splash is already visible, and the failure box follows.
        show();
        imgHead->setPixmap(Picture(G.HeaderImagePath));
        ImgSplash->setPixmap(Picture(G.SplashImagePath));
        // The 900 ms pause keeps the splash on screen before the selection dialog opens over it.
        Delay(900);
        frmSelect* select = frmSelect::Instance();
        select->show();
    } catch (const StartUp::ProgramEnded&) {
        throw;
    } catch (const Settings::StartUpStop& stop) {
        // A stop with an empty message ends silently with its own exit code.
        if (!stop.Message.isEmpty())
            MsgBox(QString::fromUtf8(StartUp::FailureSentence(G.LanguageName)).arg(stop.Message),
                   vbOKOnly | vbCritical);
        StartUp::End(stop.ExitCode);
    } catch (const AppError& e) {
        WriteDeveloperLog(FailureLogLine(QStringLiteral("ErrSplashFormLoadHandler"), e));
        FailureBox(e.Description);
        StartUp::End(1);
    } catch (const std::exception& e) {
        WriteDeveloperLog(FailureLogLine(QStringLiteral("ErrSplashFormLoadHandler"), CurrentError()));
        FailureBox(QString::fromLocal8Bit(e.what()));
        StartUp::End(1);
    }
    // This is reached after the selection dialog is shown. The splash releases its own instance,
    // then pauses another 900 ms.
    frmSplash::Unload();
    Delay(900);
}
