/*
 * Builds the main window's Contents page and reacts to the mouse over it. Build makes a white
 * background label, the splash picture, four links (each an image, a title label and a hidden
 * underline) and a yellow line for hints. A click on a link's image or title calls the main
 * window's page command for that link. Moving over a title shows only its underline and a hint,
 * and moving over the background hides every underline and shows the general hint. Build must run
 * before SetCaptions or any mouse move, since those use the pointers that Build fills.
 */
#include "mainwindow/ContentsPage.h"

#include "core/modErrorHandling.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "widgets/ClickLabel.h"
#include "widgets/ImageBox.h"
#include "widgets/Shapes.h"
#include "widgets/WindowKit.h"

#include <QLabel>

ContentsPage::ContentsPage(frmMain& main) : QFrame(&main), m_main(main) {}

void ContentsPage::Build() {
    lblContentsBack = MakeControl<ClickLabel>(this, "lblContentsBack", 15, 0, 11985, 7275);
    lblContentsBack->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblContentsBack->setAutoFillBackground(true);
    QPalette white = lblContentsBack->palette();
    white.setColor(QPalette::Window, Qt::white);
    lblContentsBack->setPalette(white);
    // The background lies under the links, so leaving a link over it clears the underline.
    connect(lblContentsBack, &ClickLabel::MouseMove, this, &ContentsPage::lblContentsBack_MouseMove);

    picMainContents = MakeControl<ImageBox>(this, "picMainContents", 8040, 480, 2775, 2775);
    picMainContents->SetStretch(true);

    struct LinkPlace {
        const char* Image;
        const char* Label;
        const char* Line;
        const char* Picture;
        int Top;
        int Height;
    };
    // Rows are 720 apart; each line is drawn at Top + 480, the bottom of the 480-high image, so
    // link 1 (Top 3120) gets its line at y 3600 from x 1440 to 5400.
    const LinkPlace links[4] = {
        {"imgConfigWizard", "lblContentsOne", "Line1", "/images/wizhat.gif", 3120, 435},
        {"imgExpertView", "lblContentsTwo", "Line2", "/images/wizowl.ico", 3840, 615},
        {"imgDiagnostics", "lblContentsThree", "Line3", "/images/wizball.ico", 4560, 615},
        {"imgManageDeviceDrivers", "lblContentsFour", "Line4", "/images/devices.ico", 5280, 435},
    };
    // Pointers to the members let the loop fill the named fields; index i of every array belongs
    // to links[i].
    ImageBox** images[4] = {&imgConfigWizard, &imgExpertView, &imgDiagnostics, &imgManageDeviceDrivers};
    ClickLabel** labels[4] = {&lblContentsOne, &lblContentsTwo, &lblContentsThree, &lblContentsFour};
    Line** lines[4] = {&Line1, &Line2, &Line3, &Line4};
    // A link's click is the main window's page command.
    using Handler = void (frmMain::*)();
    const Handler clicks[4] = {&frmMain::lblContentsOne_Click, &frmMain::lblContentsTwo_Click,
                               &frmMain::lblContentsThree_Click, &frmMain::lblContentsFour_Click};
    QFont linkFont = MakeFont("Tahoma", 18, true);
    for (int i = 0; i < 4; ++i) {
        const LinkPlace& l = links[i];
        auto* image = MakeControl<ImageBox>(this, l.Image, 720, l.Top, 480, 480);
        image->SetStretch(true);
        image->LoadPicture(AppFolder::Join(QLatin1String(l.Picture)));
        image->setCursor(Qt::PointingHandCursor);
        auto* label = MakeControl<ClickLabel>(this, l.Label, 1440, l.Top, 6000, l.Height);
        label->setFont(linkFont);
        label->setCursor(Qt::PointingHandCursor);
        auto* line = MakeControl<Line>(this, QLatin1String(l.Line));
        line->SetPoints(1440, l.Top + 480, 5400, l.Top + 480);
        line->SetBorderColor(0x0000FF);
        line->SetBorderWidth(3);
        // The underline stays hidden until the mouse moves over its title.
        line->hide();
        connect(label, &ClickLabel::Click, &m_main, clicks[i]);
        connect(image, &ImageBox::Click, &m_main, clicks[i]);
        // The handler takes a 1-based link number, so i = 2 gives 3 and underlines Line3. Only the
        // title reports mouse moves; the image does not.
        connect(label, &ClickLabel::MouseMove, this, [this, i] { lblContentsLink_MouseMove(i + 1); });
        *images[i] = image;
        *labels[i] = label;
        *lines[i] = line;
    }

    lblContentsPopUp = MakeControl<QLabel>(this, "lblContentsPopUp", 240, 6240, 11535, 375);
    lblContentsPopUp->setAutoFillBackground(true);
    QPalette yellow = lblContentsPopUp->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 192));
    lblContentsPopUp->setPalette(yellow);
    lblContentsPopUp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblContentsPopUp->setFont(MakeFont("System", 9.75, true));
    lblContentsPopUp->setText(QStringLiteral(" "));
}

void ContentsPage::SetCaptions() {
    const std::pair<QLabel*, const char*> links[] = {{lblContentsOne, "ML2"},
                                                     {lblContentsTwo, "ML3"},
                                                     {lblContentsThree, "ML4"},
                                                     {lblContentsFour, "ML5"}};
    // The texts are set first, so the second loop copies each finished caption into the tooltip.
    for (const auto& [link, key] : links) link->setText(Caption(key));
    for (const auto& [link, key] : links) {
        link->setToolTip(link->text());
        // The label is resized to its new text, so the area that takes clicks and mouse moves
        // follows the caption.
        link->adjustSize();
    }
}

void ContentsPage::lblContentsLink_MouseMove(int link) {
    ErrorTrap(QStringLiteral("ErrMainlblContentsMouseMoveHandler"), [&] {
        Line* lines[4] = {Line1, Line2, Line3, Line4};
        // Exactly one line ends up visible: link 2 shows Line2 and hides Line1, Line3 and Line4.
        for (int i = 0; i < 4; ++i) lines[i]->setVisible(i + 1 == link);
        static const char* keys[4] = {"SBAR5", "SBAR6", "SBAR7", "SBAR8"};
        // link must be 1 to 4, because it indexes keys[link - 1].
        lblContentsPopUp->setText(Caption(keys[link - 1]));
    });
}

void ContentsPage::lblContentsBack_MouseMove() {
    ErrorTrap(QStringLiteral("ErrMainlblContentsBackMouseMoveHandler"), [&] {
        for (Line* line : {Line1, Line2, Line3, Line4}) line->hide();
        lblContentsPopUp->setText(Caption("SBAR25"));
    });
}
