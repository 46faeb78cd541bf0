/*
 * Builds and runs the page-setup dialog, which has a tab for paper, thumbnail, margins and
 * orientation and a tab for the header and footer templates, all placed in twips. Form_Load reads
 * the printer's orientation and paper into PrintSetup and pWidth/pHeight before it fills the
 * margin boxes. This order matters because every change of a margin box's text runs makeThumb for
 * that side, which divides by those measures, redraws the margin rectangle in the thumbnail and
 * stores or caps the margin in PrintSetup. The orientation buttons go through TurnPaper, which
 * turns the printer and runs all four margin rules again. OK stores the templates, and OK, Cancel,
 * Esc and the close box all unload the dialog through UnloadFromHandler.
 */
#include "printing/frmPageSetup.h"

#include "comms/modStatusPanel.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "printing/FormUnload.h"
#include "printing/PrintSettings.h"
#include "printing/modPrint.h"
#include "widgets/WindowKit.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>
#include <functional>

namespace {

// Controls on a tab are placed from the tab control's corner; the page starts below the strip.
constexpr int kTabStripTwips = 360;
// The run-time error number that makeThumb raises when either paper measure is 0, before it
// divides by them.
constexpr int kDivisionByZero = 11;

// Selecting an option button from code raises its click handler, as the user's choice does,
// unless it is selected already.
void SelectOption(QRadioButton* button, const std::function<void()>& click) {
    if (button->isChecked()) return;
    // The button is checked before the handler runs, so the handler sees the new choice. A button
    // that is already checked runs nothing, which is why Form_Load also sizes the thumbnail
    // itself.
    button->setChecked(true);
    click();
}

// The margin rectangle of the thumbnail: a dotted grey frame.
class MarginShape : public QWidget {
public:
    explicit MarginShape(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(BgrColor(0x808080), 1, Qt::DotLine));
        // The rectangle is shrunk by one pixel on the right and bottom so that the far edges of
        // the 1-pixel frame fall inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The picture of text lines inside the margin rectangle.
class TextLines : public QWidget {
public:
    explicit TextLines(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(QColor(160, 160, 160), 1));
        const int step = 4;
        // Draws a line every 4 pixels from y = 3 while at least 2 pixels remain below. Every fifth
        // line (i = 4, 9, ...) stops at three fifths of the width, like the end of a paragraph; in
        // a 60-pixel-wide widget the long lines run to 57 and the short ones to 36.
        for (int y = 3, i = 0; y < height() - 2; y += step, ++i) {
            const int right = (i % 5 == 4) ? width() * 3 / 5 : width() - 3;
            // A line that would not reach past its start is not drawn, as happens in a margin
            // rectangle only a few pixels wide.
            if (right > 3) p.drawLine(3, y, right, y);
        }
    }
};

// An up-down control beside a margin box: steps the box's number by one (not below 0).
QWidget* MakeUpDown(QWidget* parent, const char* name, int left, int top, QLineEdit* buddy) {
    // The control is 360 by 285 twips, the height of a margin box, and is cut into an upper and a
    // lower arrow button.
    auto* w = MakeControl<QWidget>(parent, name, left, top, 360, 285);
    const int h = w->height() / 2;
    auto* up = new QToolButton(w);
    up->setArrowType(Qt::UpArrow);
    up->setGeometry(0, 0, w->width(), h);
    auto* down = new QToolButton(w);
    down->setArrowType(Qt::DownArrow);
    // The lower arrow takes the rest of the height, so an odd pixel height is still filled.
    down->setGeometry(0, h, w->width(), w->height() - h);
    // Reads the box in the current locale, keeps its whole part, steps it and keeps it at 0 or
    // more. For example, "12.7" goes up to 13, "0" stays 0 going down, and an empty box goes up to
    // 1. The new text fires the box's textChanged and so runs the margin rule for its side; the
    // reading runs inside ErrorTrap under its handler name.
    auto step = [buddy](int by) {
        ErrorTrap(QStringLiteral("ErrfrmPageSetupUpDownHandler"), [&] {
            const QString t = buddy->text().trimmed();
            const double v = t.isEmpty() ? 0.0 : Numbers::LocaleNumber(t);
            buddy->setText(QString::number(std::max(0.0, std::floor(v) + by)));
        });
    };
    QObject::connect(up, &QToolButton::clicked, w, [step] { step(1); });
    QObject::connect(down, &QToolButton::clicked, w, [step] { step(-1); });
    return w;
}

} // namespace

frmPageSetup::frmPageSetup() : FixedDialog(nullptr, "frmPageSetup", 5415, 5145) {
    setWindowTitle(QStringLiteral("Page Setup"));

    sstMain = MakeControl<QTabWidget>(this, "sstMain", 120, 120, 5205, 4455);
    auto* page = Named(new QWidget, QStringLiteral("sstMain_0"));
    auto* texts = Named(new QWidget, QStringLiteral("sstMain_1"));
    sstMain->addTab(page, QStringLiteral("Page"));
    sstMain->addTab(texts, QStringLiteral("Footer/Header"));
    const int s = kTabStripTwips;

    // Tab 0: size, thumbnail (its shadow first, so it lies behind), margins and orientation.
    lblSize = MakeControl<QLabel>(page, "lblSize", 240, 480 - s, 4680, 255);
    lblSize->setText(QStringLiteral("Size"));
    lblSize->setAlignment(Qt::AlignCenter);
    lblSize->setWordWrap(true);
    lblSize->setAutoFillBackground(true);
    {
        QPalette pal = lblSize->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
        pal.setColor(QPalette::WindowText, BgrColor(0xE0E0E0));
        lblSize->setPalette(pal);
    }
    // The shadow is the same size as the thumbnail and starts 120 twips to the right of it and
    // below it, so a grey edge shows on those two sides.
    picShadow = MakeControl<QFrame>(page, "picShadow", 2040, 960 - s, 1335, 1935);
    picShadow->setAutoFillBackground(true);
    {
        QPalette pal = picShadow->palette();
        pal.setColor(QPalette::Window, BgrColor(0x808080));
        picShadow->setPalette(pal);
    }
    picThumb = MakeControl<QFrame>(page, "picThumb", 1920, 840 - s, 1335, 1935);
    picThumb->setAutoFillBackground(true);
    {
        QPalette pal = picThumb->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Base));
        picThumb->setPalette(pal);
    }
    // These first placements hold only until makeThumb sets both children to the margin rectangle;
    // the thumbnail clips whatever lies outside it.
    imgText = MakeControl<TextLines>(picThumb, "imgText");
    imgText->setGeometry(TwipsRect(120, 120, 1950, 1950));
    shpMarg = MakeControl<MarginShape>(picThumb, "shpMarg");
    shpMarg->setGeometry(TwipsRect(120, 120, 1095, 1695));

    Frame1 = MakeControl<QGroupBox>(page, "Frame1", 120, 3000 - s, 3255, 1335);
    Frame1->setTitle(QStringLiteral("Margins (millimeters)"));
    // Two columns of label, box and arrows, the labels as wide as the longest caption needs.
    txtLeftMargin = MakeControl<QLineEdit>(Frame1, "txtLeftMargin", 915, 345, 375, 285);
    txtRightMargin = MakeControl<QLineEdit>(Frame1, "txtRightMargin", 915, 840, 375, 285);
    txtTopMargin = MakeControl<QLineEdit>(Frame1, "txtTopMargin", 2520, 360, 375, 285);
    txtBottomMargin = MakeControl<QLineEdit>(Frame1, "txtBottomMargin", 2520, 840, 375, 285);
    lblLeftMargin_1 = MakeControl<QLabel>(Frame1, "lblLeftMargin_1", 60, 375, 840, 255);
    lblRightMargin = MakeControl<QLabel>(Frame1, "lblRightMargin", 60, 870, 840, 255);
    lblTopMargin = MakeControl<QLabel>(Frame1, "lblTopMargin", 1650, 390, 855, 255);
    lblBottomMargin = MakeControl<QLabel>(Frame1, "lblBottomMargin", 1650, 870, 855, 255);
    lblLeftMargin_1->setText(QStringLiteral("Left:"));
    lblRightMargin->setText(QStringLiteral("Right:"));
    lblTopMargin->setText(QStringLiteral("Top:"));
    lblBottomMargin->setText(QStringLiteral("Bottom:"));
    for (QLabel* l : {lblLeftMargin_1, lblRightMargin, lblTopMargin, lblBottomMargin})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each box starts at 25 before any handler is connected. As a result no margin rule runs here,
    // while pWidth and pHeight are still 0 and would raise kDivisionByZero.
    for (QLineEdit* box : {txtLeftMargin, txtRightMargin, txtTopMargin, txtBottomMargin}) {
        box->setText(QStringLiteral("25"));
        // The dialog's eventFilter sees each key typed into the box before the box does.
        box->installEventFilter(this);
    }
    UpDown1 = MakeUpDown(Frame1, "UpDown1", 1275, 360, txtLeftMargin);
    UpDown2 = MakeUpDown(Frame1, "UpDown2", 1275, 840, txtRightMargin);
    UpDown3 = MakeUpDown(Frame1, "UpDown3", 2880, 360, txtTopMargin);
    UpDown4 = MakeUpDown(Frame1, "UpDown4", 2880, 840, txtBottomMargin);

    Frame2 = MakeControl<QGroupBox>(page, "Frame2", 3480, 3000 - s, 1575, 1335);
    Frame2->setTitle(QStringLiteral("Orientation"));
    optPortrait = MakeControl<QRadioButton>(Frame2, "optPortrait", 120, 480, 1395, 285);
    optPortrait->setText(QStringLiteral("P&ortrait"));
    optPortrait->setChecked(true);
    optLandscape = MakeControl<QRadioButton>(Frame2, "optLandscape", 120, 840, 1395, 285);
    optLandscape->setText(QStringLiteral("L&andscape"));

    // Tab 1: header and footer.
    Label1 = MakeControl<QLabel>(texts, "Label1", 240, 480 - s, 4695, 255);
    Label1->setText(QStringLiteral("Page Header"));
    txtHeader = MakeControl<QPlainTextEdit>(texts, "txtHeader", 240, 720 - s, 4695, 765);
    // These are the default templates; the ^ codes stay in the text as typed and are listed in the
    // legend below.
    txtHeader->setPlainText(QStringLiteral("^N\n"));
    Label2 = MakeControl<QLabel>(texts, "Label2", 240, 1680 - s, 4695, 255);
    Label2->setText(QStringLiteral("Page Footer"));
    txtFooter = MakeControl<QPlainTextEdit>(texts, "txtFooter", 240, 1920 - s, 4695, 765);
    txtFooter->setPlainText(QStringLiteral("***** END DOCUMENT *****"));
    Label3 = MakeControl<QLabel>(texts, "Label3", 240, 2880 - s, 4215, 240);
    Label3->setText(QStringLiteral("^N = Document Name"));
    Label4 = MakeControl<QLabel>(texts, "Label4", 240, 3120 - s, 4215, 240);
    Label4->setText(QStringLiteral("^P = Document Name and Path"));
    Label5 = MakeControl<QLabel>(texts, "Label5", 240, 3360 - s, 4215, 240);
    Label5->setText(QStringLiteral("^D = Todays Date"));
    Label6 = MakeControl<QLabel>(texts, "Label6", 240, 3600 - s, 4215, 240);
    Label6->setText(QStringLiteral("^T = Current Time"));

    cmdOK = MakeControl<QPushButton>(this, "cmdOK", 2760, 4680, 1215, 375);
    cmdOK->setText(QStringLiteral("OK"));
    cmdCancel = MakeControl<QPushButton>(this, "cmdCancel", 4095, 4680, 1215, 375);
    cmdCancel->setText(QStringLiteral("Cancel"));
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    // Every text change runs the margin rule for that side only, whether it comes from typing,
    // from the arrows or from setText in code. The rule still redraws the rectangle from all four
    // boxes.
    connect(txtLeftMargin, &QLineEdit::textChanged, this, [this] { makeThumb(QStringLiteral("Left")); });
    connect(txtRightMargin, &QLineEdit::textChanged, this, [this] { makeThumb(QStringLiteral("Right")); });
    connect(txtTopMargin, &QLineEdit::textChanged, this, [this] { makeThumb(QStringLiteral("Top")); });
    connect(txtBottomMargin, &QLineEdit::textChanged, this, [this] { makeThumb(QStringLiteral("Bottom")); });
    connect(optPortrait, &QRadioButton::clicked, this, &frmPageSetup::optPortrait_Click);
    connect(optLandscape, &QRadioButton::clicked, this, &frmPageSetup::optLandscape_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmPageSetup::cmdOK_Click);
    // Cancel's handler is wrapped by Trapped here, while the other handlers each trap their own
    // body.
    connect(cmdCancel, &QPushButton::clicked, this,
            Trapped("ErrfrmPageSetupcmdCancelClickHandler", this, &frmPageSetup::cmdCancel_Click));
}

void frmPageSetup::ReadPaperSize() {
    // Converts twips to whole millimetres by dividing by 57: a width of 11906 twips gives 208.9,
    // so 209. The measures follow the printer's current orientation, so they swap when the paper
    // turns.
    const QSize paper = PaperSizeTwips(*Printer());
    pHeight = Numbers::WholeNumber32(paper.height() / 57.0);
    pWidth = Numbers::WholeNumber32(paper.width() / 57.0);
}

void frmPageSetup::ShowPaperName(int code) {
    // A paper with a code is named by getPrintSize from the code as text; code 0 shows the name of
    // the printer's own page size.
    lblSize->setText(code != 0 ? getPrintSize(QString::number(code))
                               : Printer()->pageLayout().pageSize().name());
}

void frmPageSetup::SetThumbSize(bool landscape) {
    // Landscape swaps the thumbnail's width and height; the shadow always gets the same size as
    // the thumbnail.
    const QSize size = landscape ? QSize(Twips(1935), Twips(1335)) : QSize(Twips(1335), Twips(1935));
    picThumb->resize(size);
    picShadow->resize(size);
}

void frmPageSetup::CentreThumb() {
    // Puts the thumbnail's centre under the centre of the size label and the shadow 110 twips to
    // its right; both keep their tops. This must run after SetThumbSize, because the left edge
    // depends on the new width.
    const int left = lblSize->x() + lblSize->width() / 2 - picThumb->width() / 2;
    picThumb->move(left, picThumb->y());
    picShadow->move(left + Twips(110), picShadow->y());
}

void frmPageSetup::Form_Load() {
    ErrorTrap(QStringLiteral("ErrfrmPageSetupFormLoadHandler"), [&] {
        QPrinter* printer = Printer();
        // Stored as 2 for landscape and 1 for any other orientation.
        PrintSetup.PageOrientation = printer->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
        const int code = printer->pageLayout().pageSize().windowsId();
        PrintSetup.PaperSizeCode = QString::number(code);
        // A size without a code still has its measures, so the margin rule works on it.
        ReadPaperSize();
        // With no paper code the text lines are hidden and the orientation cannot be changed here;
        // the paper's measures were still read above.
        if (code == 0) {
            imgText->hide();
            optPortrait->setEnabled(false);
            optLandscape->setEnabled(false);
        }
        // For landscape, SelectOption runs optLandscape_Click, which turns the printer and reruns
        // the rules. Portrait is already checked by the constructor, so in that case SelectOption
        // runs nothing and only the thumbnail is sized.
        if (PrintSetup.PageOrientation == 2) {
            SelectOption(optLandscape, [this] { optLandscape_Click(); });
            SetThumbSize(true);
        } else {
            SelectOption(optPortrait, [this] { optPortrait_Click(); });
            SetThumbSize(false);
        }

        setWindowTitle(Caption("HEAD7"));
        sstMain->setTabText(0, Caption("PG1"));
        sstMain->setTabText(1, Caption("PG2") + QLatin1Char('/') + Caption("PG3"));
        sstMain->setCurrentIndex(1);
        lblSize->setText(Caption("PG14"));
        // For a paper with a code the size label keeps the PG14 caption; only a paper without a
        // code shows its name here.
        if (code == 0) ShowPaperName(code);
        Frame1->setTitle(Caption("PG4") + QLatin1Char('(') + Caption("PG5") + QLatin1Char(')'));
        lblTopMargin->setText(Caption("PG6"));
        lblBottomMargin->setText(Caption("PG7"));
        lblLeftMargin_1->setText(Caption("PG8"));
        lblRightMargin->setText(Caption("PG9"));
        Frame2->setTitle(Caption("PG10"));
        optLandscape->setText(Caption("PG11"));
        optPortrait->setText(Caption("PG12"));
        cmdOK->setText(Caption("COMM1"));
        cmdCancel->setText(Caption("COMM2"));
        Label1->setText(Caption("PG1") + QLatin1Char(' ') + Caption("PG2"));
        Label2->setText(Caption("PG1") + QLatin1Char(' ') + Caption("PG3"));
        // The legend of the codes of header and footer; the codes themselves stay.
        Label3->setText(QStringLiteral("^N = ") + Caption("PV306"));
        Label4->setText(QStringLiteral("^P = ") + Caption("PV307"));
        Label5->setText(QStringLiteral("^D = ") + Caption("PV308"));
        Label6->setText(QStringLiteral("^T = ") + Caption("PV309"));

        CentreThumb();
        // Each setText runs the rule for its side while the later boxes still hold their earlier
        // text. The rectangle drawn may therefore mix old and new margins until the loop below
        // runs.
        txtLeftMargin->setText(QString::number(PrintSetup.LeftMarginMM));
        txtRightMargin->setText(QString::number(PrintSetup.RightMarginMM));
        txtTopMargin->setText(QString::number(PrintSetup.TopMarginMM));
        txtBottomMargin->setText(QString::number(PrintSetup.BottomMarginMM));
        setWindowTitle(Caption("HEAD7"));
        // All four rules run once more with every box filled, which draws the rectangle from the
        // final four values and stores every side.
        for (const char* side : {"Left", "Right", "Top", "Bottom"}) makeThumb(QString::fromLatin1(side));
    });
}

void frmPageSetup::optPortrait_Click() {
    ErrorTrap(QStringLiteral("ErrfrmPageSetupoptPortraitClickHandler"), [&] { TurnPaper(false); });
}

void frmPageSetup::optLandscape_Click() {
    ErrorTrap(QStringLiteral("ErrfrmPageSetupoptLandscapeClickHandler"), [&] { TurnPaper(true); });
}

void frmPageSetup::TurnPaper(bool landscape) {
    // The thumbnail is sized before it is centred, because centring uses its width.
    SetThumbSize(landscape);
    CentreThumb();
    // The printer turns before its paper code and measures are read below, so both describe the
    // new orientation.
    Printer()->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    PrintSetup.PageOrientation = landscape ? 2 : 1;
    const int code = Printer()->pageLayout().pageSize().windowsId();
    PrintSetup.PaperSizeCode = QString::number(code);
    ShowPaperName(code);
    // pWidth and pHeight swap here, and the rules below recompute the caps from them. A margin
    // that fitted the long side may therefore be capped on the short one.
    ReadPaperSize();
    for (const char* side : {"Left", "Right", "Top", "Bottom"}) makeThumb(QString::fromLatin1(side));
}

void frmPageSetup::makeThumb(const QString& marg) {
    ErrorTrap(QStringLiteral("ErrfrmPageSetupmakeThumbHandler"), [&] {
        // The whole-number part of each box; an empty box counts 0, a text that is no number
        // ends the rule here.
        auto value = [](const QLineEdit* box) -> int64_t {
            const QString t = box->text().trimmed();
            return t.isEmpty() ? 0 : int64_t(std::floor(Numbers::LocaleNumber(t)));
        };
        // All four boxes are read on every call, so the thumbnail always shows them together; the
        // side named by marg only chooses which margin is checked and stored.
        const int64_t left = value(txtLeftMargin), right = value(txtRightMargin);
        const int64_t top = value(txtTopMargin), bottom = value(txtBottomMargin);
        // Raised before any division, because pWidth and pHeight are 0 until ReadPaperSize has
        // run.
        if (pWidth == 0 || pHeight == 0) ThrowRuntimeError(kDivisionByZero);
        auto percent = [](int64_t v, int32_t dimension) {
            // Gives the margin's share of the paper in whole percent, with halves going to even.
            // For example, 25 mm of 210 mm is 11.9 %, so 12, and 21 mm of 168 mm is exactly 12.5
            // %, so also 12.
            return std::nearbyint(100.0 * double(v) / dimension);
        };
        const double leftPc = percent(left, pWidth), rightPc = percent(right, pWidth);
        const double topPc = percent(top, pHeight), bottomPc = percent(bottom, pHeight);

        // The margin rectangle in the thumbnail; one that would turn inside out is not drawn,
        // but the value is still capped below.
        const double w = picThumb->width(), h = picThumb->height();
        // Turns the percentages back into thumbnail pixels: at 12 % of a 90-pixel width the
        // rectangle starts at x = 10.8, which is rounded to 11 below.
        const double x = w / 100 * leftPc, y = h / 100 * topPc;
        const double rw = w - x - w / 100 * rightPc, rh = h - y - h / 100 * bottomPc;
        if (rw >= 0 && rh >= 0) {
            const QRect r(int(std::lround(x)), int(std::lround(y)), int(std::lround(rw)),
                          int(std::lround(rh)));
            shpMarg->setGeometry(r);
            imgText->setGeometry(r);
        }

        QLineEdit* box = nullptr;
        int16_t* margin = nullptr;
        int64_t v = 0;
        int32_t dimension = 0;
        // Picks the box, the stored field, the value and the paper measure for the side being
        // checked: the width for left and right, the height for top and bottom.
        if (marg == QLatin1String("Left")) {
            box = txtLeftMargin, margin = &PrintSetup.LeftMarginMM, v = left, dimension = pWidth;
        } else if (marg == QLatin1String("Right")) {
            box = txtRightMargin, margin = &PrintSetup.RightMarginMM, v = right, dimension = pWidth;
        } else if (marg == QLatin1String("Top")) {
            box = txtTopMargin, margin = &PrintSetup.TopMarginMM, v = top, dimension = pHeight;
        } else if (marg == QLatin1String("Bottom")) {
            box = txtBottomMargin, margin = &PrintSetup.BottomMarginMM, v = bottom, dimension = pHeight;
        } else {
            // Any other side name still redraws the thumbnail but stores nothing.
            return;
        }
        // The cap is half of 70 % of the measure, with the 70 % first rounded to whole
        // millimetres. A 210 mm width gives 147, so a cap of 73.5; a 297 mm height gives 207.9,
        // rounded to 208, so a cap of 104.
        const double cap = Numbers::WholeNumber32(dimension / 100.0 * 70) / 2.0;
        if (double(v) > cap) {
            const QString report = marg + Caption("PG16");
            if (marg == QLatin1String("Bottom"))
                MsgBox(report, vbInformation | vbOKOnly);
            else
                SetStatusPanel(1, report);
            QLocale locale = Numbers::CurrentLocale();
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            // The cap is written in the current locale without group separators and without
            // trailing zeros, as "73.5" or "73,5".
            box->setText(locale.toString(cap, 'g', 15)); // runs the rule again for this side
            *margin = Numbers::WholeNumber16(Numbers::LocaleNumber(box->text()));
        } else {
            // Within the cap, the margin stored is the box's number rounded to whole millimetres,
            // and an empty box stores 0.
            const QString t = box->text().trimmed();
            *margin = t.isEmpty() ? 0 : Numbers::WholeNumber16(Numbers::LocaleNumber(t));
        }
    });
}

bool frmPageSetup::eventFilter(QObject* watched, QEvent* event) {
    // The margin boxes take digits, Backspace and character 127 only.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // Keys with no text, such as the arrows, Home and End, pass through, as do Esc, Tab,
        // Backtab, Return and Enter, so moving in the box, leaving it and pressing Esc still work.
        if (!t.isEmpty() && key->key() != Qt::Key_Escape && key->key() != Qt::Key_Tab &&
            key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
            const char16_t c = t.at(0).unicode();
            // Returning true swallows the key before the box sees it; only the first character of
            // the key's text is tested.
            if (!((c >= u'0' && c <= u'9') || c == 8 || c == 127)) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPageSetup::cmdOK_Click() {
    ErrorTrap(QStringLiteral("ErrfrmPageSetupcmdOKClickHandler"), [&] {
        // Only the templates are stored here; the margins were already stored by the rule each
        // time a box changed.
        PrintSetup.HeaderTemplate = txtHeader->toPlainText();
        PrintSetup.FooterTemplate = txtFooter->toPlainText();
        UnloadFromHandler(this);
    });
}

void frmPageSetup::cmdCancel_Click() {
    // Stores nothing here. Margins changed while the dialog was open are already in PrintSetup,
    // but the header and footer text is not stored.
    UnloadFromHandler(this);
}

// QDialog::reject is not called; closing is left to UnloadFromHandler, as for Cancel.
void frmPageSetup::reject() {
    // Esc and the close box: close without storing anything more.
    UnloadFromHandler(this);
}
