/*
 * Shows the diagnostics log as printed pages in a modal window and prints it on request.
 * PageCtnProc lays the log out with RichTextPages for the printer's text rectangle under the
 * stored margins. It does enough for the first page before the window shows, and the rest runs in
 * kSliceMs slices from a zero-interval timer (CountMore), which appends page entries and updates
 * the total as pages are counted. Each page shown is drawn once into m_page at its printed size
 * and then scaled into the five zoom pictures; ChangePreview shows only the picture for ZoomLevel
 * inside PicZ, and resizeME and the scroll bars place it. Print, Close, Esc and the close box all
 * end in done, which unloads the window.
 */
#include "printing/frmPreview.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "platform/BusyCursor.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "printing/FormUnload.h"
#include "printing/PictureBox.h"
#include "printing/PrintSettings.h"
#include "printing/RichTextPages.h"
#include "printing/modPreview.h"
#include "printing/modPrint.h"
#include "widgets/CommonDialog.h"
#include "widgets/LogView.h"
#include "widgets/StatusBar.h"
#include "widgets/WindowKit.h"
#include "widgets/WindowNames.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <cmath>

namespace {

// The button row's widths, left to right: each as wide as its longest caption needs, together the
// six equal buttons' 7290 twips.
constexpr int kButtonWidths[] = {975, 1335, 1695, 1095, 1095, 1095};
constexpr int kButtonHeight = 375;
constexpr int kPicZTop = 480;
constexpr int kVScrollTop = 360;
constexpr int kScrollThickness = 255;
constexpr int kStatusHeight = 300;
// The preview's design size (its outer size less the frame and caption of the original).
constexpr int kClientWidth = 9420;
constexpr int kClientHeight = 6030;
// The zoom list's entries in the order of the levels 1 to 5.
const char* const kScales[] = {"150", "57", "75", "50", "25"};
// How much of the log the load lays out before the window shows (characters, and never less than
// its first page), and how long each later slice lays out before the window takes events again.
constexpr int kLaidOutAtLoad = 100000;
constexpr int kSliceMs = 30;

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int index) {
    auto* b = Named(new QPushButton(QString::fromLatin1(caption), parent), QString::fromLatin1(name));
    int left = 0;
    // The buttons stand in one row from the left edge, each starting after the widths before it:
    // index 2 starts at 975 + 1335 = 2310 twips.
    for (int i = 0; i < index; ++i) left += kButtonWidths[i];
    b->setGeometry(TwipsRect(left, 0, kButtonWidths[index], kButtonHeight));
    b->setAutoDefault(false);
    return b;
}

// Nearest whole number, halves to even.
int Round(double v) {
    return int(std::nearbyint(v));
}

} // namespace

frmPreview::frmPreview()
    : QDialog(MainWindowOwner(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint) {
    Named(this, WindowNames::frmPreview);
    setWindowTitle(QStringLiteral("Preview"));
    setModal(true);
    resize(Twips(kClientWidth), Twips(kClientHeight));

    cmdPrint = Button(this, "cmdPrint", "Print", 0);
    cmdNextPage = Button(this, "cmdNextPage", "Next Page", 1);
    cmdPrevPage = Button(this, "cmdPrevPage", "Prev Page", 2);
    cmdZoomIn = Button(this, "cmdZoomIn", "Zoom In", 3);
    cmdZoomOut = Button(this, "cmdZoomOut", "Zoom Out", 4);
    cmdClose = Button(this, "cmdClose", "Close", 5);
    cmdZoomIn->setToolTip(QStringLiteral("Zoom in"));
    cmdZoomOut->setToolTip(QStringLiteral("Zoom out"));

    lblScale = Named(new QLabel(QStringLiteral("%"), this), QStringLiteral("lblScale"));
    lblScale->setGeometry(TwipsRect(7320, 0, 180, kButtonHeight));
    lblScale->setAlignment(Qt::AlignCenter);
    cboScale = MakeControl<QComboBox>(this, "cboScale");
    cboScale->setGeometry(TwipsRect(7500, 0, 840, 330));
    lblPageNo = Named(new QLabel(QStringLiteral("#"), this), QStringLiteral("lblPageNo"));
    lblPageNo->setGeometry(TwipsRect(8400, 0, 180, kButtonHeight));
    lblPageNo->setAlignment(Qt::AlignCenter);
    cboPageNo = MakeControl<QComboBox>(this, "cboPageNo");
    cboPageNo->setGeometry(TwipsRect(8580, 0, 840, 330));

    PicZ = MakeControl<QFrame>(this, "PicZ");
    PicZ->setFrameStyle(QFrame::Box | QFrame::Plain);
    PicZ->setAutoFillBackground(true);
    {
        QPalette pal = PicZ->palette();
        pal.setColor(QPalette::Window, BgrColor(0x808080));
        PicZ->setPalette(pal);
    }
    PicZ->setGeometry(TwipsRect(0, kPicZTop, 9000, 5000));
    const QColor page = palette().color(QPalette::Base);
    auto picture = [&](const char* name) {
        auto* p = Named(new PictureBox(PicZ, page), QString::fromLatin1(name));
        p->hide();
        return p;
    };
    PicX = picture("PicX");
    picP = picture("picP");
    Pic1 = picture("Pic1");
    Pic2 = picture("Pic2");
    Pic3 = picture("Pic3");
    Pic4 = picture("Pic4");
    Pic5 = picture("Pic5");

    VScroll1 = Named(new QScrollBar(Qt::Vertical, this), QStringLiteral("VScroll1"));
    VScroll1->setGeometry(TwipsRect(kClientWidth - kScrollThickness, kVScrollTop, kScrollThickness, 5000));
    HScroll1 = Named(new QScrollBar(Qt::Horizontal, this), QStringLiteral("HScroll1"));
    HScroll1->setGeometry(TwipsRect(0, 5400, 9000, kScrollThickness));
    for (QScrollBar* bar : {VScroll1, HScroll1}) bar->setRange(0, 32767);

    stBar = Named(new StatusBar(2, this), QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);

    cdlgPreview = MakeControl<CommonDialog>(this, "cdlgPreview");
    // A zero-interval timer fires whenever the event loop is idle, so the layout continues between
    // user events, one slice per timeout, until CountMore stops it.
    m_counting = new QTimer(this);
    m_counting->setInterval(0);
    connect(m_counting, &QTimer::timeout, this, &frmPreview::CountMore);

    connect(cmdPrint, &QPushButton::clicked, this, &frmPreview::cmdPrint_Click);
    connect(cmdNextPage, &QPushButton::clicked, this, &frmPreview::cmdNextPage_Click);
    connect(cmdPrevPage, &QPushButton::clicked, this, &frmPreview::cmdPrevPage_Click);
    connect(cmdZoomIn, &QPushButton::clicked, this, &frmPreview::cmdZoomIn_Click);
    connect(cmdZoomOut, &QPushButton::clicked, this, &frmPreview::cmdZoomOut_Click);
    connect(cmdClose, &QPushButton::clicked, this,
            Trapped("ErrfrmPreviewcmdCloseClickHandler", this, &frmPreview::cmdClose_Click));
    // activated fires only for the user's choice. Choices made from code go through
    // SelectPageEntry and SelectScaleEntry, which call the handlers themselves.
    connect(cboPageNo, &QComboBox::activated, this, &frmPreview::cboPageNo_Click);
    connect(cboScale, &QComboBox::activated, this, &frmPreview::cboScale_Click);
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmPreview::vScroll);
    connect(HScroll1, &QScrollBar::valueChanged, this, &frmPreview::hScroll);

    // The window is centred on the primary screen's available area; without a screen it stays
    // where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmPreview::~frmPreview() = default;

// Levels 1 to 5 map to Pic1 to Pic5, and any other level gives nullptr, which the scroll and
// resize code checks for.
PictureBox* frmPreview::ZoomPicture(int level) const {
    switch (level) {
    case 1:
        return Pic1;
    case 2:
        return Pic2;
    case 3:
        return Pic3;
    case 4:
        return Pic4;
    case 5:
        return Pic5;
    default:
        return nullptr;
    }
}

QSize frmPreview::ZoomSizeTwips(int level) const {
    return level >= 1 && level <= 5 ? m_zoomTwips[size_t(level - 1)] : QSize();
}

void frmPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The status bar is pinned to the bottom at full width before resizeME runs, because resizeME
    // keeps its height free below the horizontal bar.
    stBar->setGeometry(0, height() - Twips(kStatusHeight), width(), Twips(kStatusHeight));
    resizeME();
}

void frmPreview::Form_Load() {
    ErrorTrap(QStringLiteral("ErrfrmPreviewFormLoadHandler"), [&] {
        resizeME();
        BusyCursor busy;
        PreparePrintLines();

        // The page picture is the printable page at its printed size; the zoom pictures follow
        // from it (sizes in whole twips, halves to even, in 32 bits so large paper fits).
        const QRect printable = PrintableRectTwips(*Printer());
        const int w = printable.width(), h = printable.height();
        PicX->resize(Twips(w), Twips(h));
        // When w and h are not 0 the ratio cancels, so f1 is √(150/57) ≈ 1.622. Level 1 is
        // therefore about 1.62 times the printed size in each direction and about 2.63 times its
        // area.
        const double f1 = std::sqrt(150.0 / 57.0 * double(w) * double(h) / (double(w) * double(h)));
        m_zoomTwips[0] = QSize(Numbers::WholeNumber32(w * f1), Numbers::WholeNumber32(h * f1));
        m_zoomTwips[1] = QSize(w, h);
        // Levels 3 to 5 scale each side by 75/57, 50/57 and 25/57, rounded to whole twips: a
        // 10000-twip width gives 13158, 8772 and 4386.
        m_zoomTwips[2] = QSize(Numbers::WholeNumber32(75.0 * w / 57), Numbers::WholeNumber32(75.0 * h / 57));
        m_zoomTwips[3] = QSize(Numbers::WholeNumber32(50.0 * w / 57), Numbers::WholeNumber32(50.0 * h / 57));
        m_zoomTwips[4] = QSize(Numbers::WholeNumber32(25.0 * w / 57), Numbers::WholeNumber32(25.0 * h / 57));
        // The pictures take their sizes in pixels; the images made later by MakeSizes are scaled
        // to exactly these sizes.
        for (int level = 1; level <= 5; ++level) {
            PictureBox* p = ZoomPicture(level);
            p->resize(Twips(m_zoomTwips[size_t(level - 1)].width()),
                      Twips(m_zoomTwips[size_t(level - 1)].height()));
            p->SetBorder(true);
        }
        PicX->SetBorder(true);

        // PageCount starts with the pages counted before the window shows, and CountMore raises it
        // later.
        PageCount = PageCtnProc();
        ShowPageTotal();

        cboPageNo->clear();
        QStringList pages;
        pages.reserve(PageCount);
        for (int i = 1; i <= PageCount; ++i) pages << QString::number(i);
        cboPageNo->addItems(pages);
        cboPageNo->setCurrentIndex(0);
        stBar->Panels(1).SetText(QStringLiteral("Page ") + cboPageNo->currentText());
        setPageButtons();

        cmdPrint->setText(Caption("ME8"));
        cmdNextPage->setText(Caption("PP1"));
        cmdPrevPage->setText(Caption("PP2"));
        cmdZoomIn->setText(Caption("PP3"));
        cmdZoomOut->setText(Caption("PP4"));
        cmdClose->setText(Caption("COMM6"));

        VScroll1->setMaximum(57);
        HScroll1->setMaximum(57);
        cboScale->clear();
        for (const char* s : kScales) cboScale->addItem(QString::fromLatin1(s));
        // Clearing the selection first makes "25" a change, so SelectScaleEntry runs
        // cboScale_Click, which sets ZoomLevel to 5 and sets the zoom buttons.
        cboScale->setCurrentIndex(-1);
        SelectScaleEntry(QStringLiteral("25"));

        FormPreviewPage(1);
        // If a scale fails, its message has been shown and the load ends here, skipping the
        // showing steps below.
        for (int level = 1; level <= 5; ++level)
            if (!MakeSizes(level)) return;

        PicZ->show();
        picP->hide();
        PicX->hide();
        HideZoomPicture = false;
        ZoomLevel = 5;
        ChangePreview();
        setWindowTitle(Caption("HEAD6"));
    });
}

int32_t frmPreview::PageCtnProc() {
    int32_t count = 1;
    ErrorTrap(QStringLiteral("ErrfrmPreviewPageCtnProcHandler"), [&] {
        // The text rectangle, in twips, comes from the printer and the margins stored by the
        // page-setup rule.
        const QRect draw = TextRectangle(
            *Printer(), MarginTwips(PrintSetup.LeftMarginMM), MarginTwips(PrintSetup.TopMarginMM),
            MarginTwips(PrintSetup.RightMarginMM), MarginTwips(PrintSetup.BottomMarginMM));
        // The timer is stopped before m_pages is replaced, so no slice runs on the layout that is
        // being dropped.
        m_counting->stop();
        m_pages = std::make_unique<RichTextPages>(*DiagnosticsLog(), draw, TextFit::Wrap,
                                                  RichTextPages::Layout::Lazy);
        // A block at a time up to the first page and the first characters: all of a short log.
        while (!m_pages->LayOutMore(0) &&
               (m_pages->PageCount() < 1 || m_pages->LaidOutCharacters() < kLaidOutAtLoad)) {
        }
        count = std::max(1, m_pages->PageCount());
        // For a log of 250000 characters, the loop above stops once about 100000 characters and at
        // least one whole page are laid out, and the timer starts for the rest. A short log is
        // finished here, and the timer stays off.
        if (!m_pages->Finished()) m_counting->start();
    });
    return count;
}

bool frmPreview::Counting() const {
    return m_counting->isActive();
}

void frmPreview::CountMore() {
    // A failure stops the count where it stands (it would fail again on every slice).
    const bool counted = ErrorTrap(QStringLiteral("ErrfrmPreviewCountMoreHandler"), [&] {
        // The count stops when the layout finishes or when there is no layout; the pages found in
        // this slice are still taken below.
        if (!m_pages || m_pages->LayOutMore(kSliceMs)) m_counting->stop();
        const int32_t found = m_pages ? std::max(1, m_pages->PageCount()) : PageCount;
        // New pages are appended as list entries, so the selected page stays selected. The buttons
        // are then set again, so Next becomes enabled once a second page exists.
        if (found > PageCount) {
            QStringList pages;
            for (int32_t i = PageCount + 1; i <= found; ++i) pages << QString::number(i);
            cboPageNo->addItems(pages);
            PageCount = found;
            setPageButtons();
        }
        ShowPageTotal();
    });
    // After a failure the timer stops and the total shows without the percentage, because Counting
    // is then false.
    if (!counted) {
        m_counting->stop();
        ShowPageTotal();
    }
}

void frmPreview::ShowPageTotal() {
    QString text = QStringLiteral("Total Pages: ") + QString::number(PageCount);
    // While counting, the total reads like "Total Pages: 12… (40%)": the pages completed so far
    // and the share of the log laid out.
    if (Counting()) text += QStringLiteral("\u2026 (%1%)").arg(m_pages->PercentLaidOut());
    stBar->Panels(2).SetText(text);
}

void frmPreview::FormPreviewPage(int32_t page) {
    ErrorTrap(QStringLiteral("ErrfrmPreviewFormPreviewPageHandler"), [&] {
        // The page is drawn at PicX's size, which is the printed size, on the window's Base
        // colour; without a layout the page stays blank.
        QImage image(PicX->size(), QImage::Format_RGB32);
        image.fill(PicX->palette().color(QPalette::Base));
        if (m_pages) {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing);
            m_pages->DrawPage(painter, page);
        }
        // The drawing is kept so that every zoom picture is scaled from this one image. A page
        // number beyond the pages counted draws the last page.
        m_page = image;
        PicX->SetImage(m_page);
    });
}

bool frmPreview::MakeSizes(int level) {
    bool made = false;
    ErrorTrap(QStringLiteral("ErrfrmPreviewMakeSizesHandler"), [&] {
        PictureBox* target = ZoomPicture(level);
        if (!target) return;
        // A picture already the page's size takes the image unchanged. Other pictures get it
        // scaled to their exact size, each side independently, so rounding leaves no gap.
        QImage copy = target->size() == m_page.size()
                          ? m_page
                          : m_page.scaled(target->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // A null image for a non-empty picture is reported, the picture keeps its old image, and
        // the caller stops.
        if (copy.isNull() && !target->size().isEmpty()) {
            MsgBox(Caption("PRN2"), vbOKOnly);
            return;
        }
        target->SetImage(copy);
        made = true;
    });
    return made;
}

void frmPreview::ChangePreview() {
    ErrorTrap(QStringLiteral("ErrfrmPreviewChangePreviewHandler"), [&] {
        if (ZoomLevel < 1 || ZoomLevel > 5) return;
        // Every other level is hidden, and HideZoomPicture lets a caller hide the current one as
        // well.
        for (int level = 1; level <= 5; ++level)
            if (level != ZoomLevel) ZoomPicture(level)->hide();
        ZoomPicture(ZoomLevel)->setVisible(!HideZoomPicture);
    });
}

void frmPreview::resizeME() {
    ErrorTrap(QStringLiteral("ErrfrmPreviewresizeMEHandler"), [&] {
        const int iw = width(), ih = height();
        // A window of at most 105 by 70 pixels is left as it is.
        if (iw <= 105 || ih <= 70) return;
        const int status = Twips(kStatusHeight);
        VScroll1->setGeometry(iw - VScroll1->width(), VScroll1->y(), VScroll1->width(),
                              std::max(0, ih - status - HScroll1->height() - VScroll1->y()));
        if (PictureBox* p = ZoomPicture(ZoomLevel)) {
            // A picture larger than its view scrolls by the overflow, with a page step of 10 %
            // plus 1 and a single step of 1 % plus 1. For example, a 1500-pixel picture in a
            // 1000-pixel view gives a maximum of 500, a page step of 51 and a single step of 6. A
            // picture that fits gets a maximum of 0.
            auto range = [](QScrollBar* bar, int picture, int viewport) {
                if (picture > viewport) {
                    const int max = picture - viewport;
                    bar->setMaximum(max);
                    bar->setPageStep(Round(max * 0.1) + 1);
                    bar->setSingleStep(Round(max * 0.01) + 1);
                } else {
                    bar->setMaximum(0);
                }
            };
            range(VScroll1, p->height(), PicZ->height());
            range(HScroll1, p->width(), PicZ->width());
        }
        HScroll1->setGeometry(HScroll1->x(), ih - status - HScroll1->height(), iw - VScroll1->width(),
                              HScroll1->height());
        // The horizontal bar starts in the middle of its range: a maximum of 500 gives 250.
        HScroll1->setValue(Round(HScroll1->maximum() / 2.0));
        // PicZ fills the room to the left of the vertical bar and between the button row and the
        // horizontal bar.
        PicZ->resize(VScroll1->x(), std::max(0, ih - status - HScroll1->height() - PicZ->y()));
        for (int level = 1; level <= 5; ++level) {
            PictureBox* p = ZoomPicture(level);
            // Every picture is centred across PicZ: a 1200-pixel picture in an 800-pixel PicZ
            // moves to x = −200.
            p->move(Round(PicZ->width() / 2.0 - p->width() / 2.0), p->y());
        }
    });
}

void frmPreview::vScroll() {
    // The picture moves up by the bar's value, so the value is how much of its top is hidden.
    if (PictureBox* p = ZoomPicture(ZoomLevel)) p->move(p->x(), -VScroll1->value());
}

void frmPreview::hScroll() {
    if (PictureBox* p = ZoomPicture(ZoomLevel)) p->move(-HScroll1->value(), p->y());
}

void frmPreview::setPageButtons() {
    ErrorTrap(QStringLiteral("ErrfrmPreviewsetPageButtonsHandler"), [&] {
        // The current page is read from the entry's text, not from its index.
        const int current = int(Numbers::LeadingNumber(cboPageNo->currentText()));
        // PageCount grows while counting, so a page that was the last can become a middle one, and
        // Next becomes enabled on the next call.
        if (PageCount == 1) {
            cmdPrevPage->setEnabled(false);
            cmdNextPage->setEnabled(false);
        } else if (current == 1) {
            cmdPrevPage->setEnabled(false);
            cmdNextPage->setEnabled(true);
        } else if (current == PageCount) {
            cmdPrevPage->setEnabled(true);
            cmdNextPage->setEnabled(false);
        } else {
            cmdPrevPage->setEnabled(true);
            cmdNextPage->setEnabled(true);
        }
    });
}

void frmPreview::SelectPageEntry(int index) {
    // Selecting an entry from code runs the list's handler, as the user's choice does.
    if (index == cboPageNo->currentIndex()) return;
    cboPageNo->setCurrentIndex(index);
    cboPageNo_Click();
}

void frmPreview::SelectScaleEntry(const QString& text) {
    // Text not in the list, or an entry that is already selected, runs nothing.
    const int index = cboScale->findText(text);
    if (index < 0 || index == cboScale->currentIndex()) return;
    cboScale->setCurrentIndex(index);
    cboScale_Click();
}

void frmPreview::cboPageNo_Click() {
    ErrorTrap(QStringLiteral("ErrfrmPreviewcboPageNoClickHandler"), [&] {
        const int page = cboPageNo->currentIndex() + 1;
        stBar->Panels(1).SetText(QStringLiteral("Page ") + cboPageNo->currentText());
        setPageButtons();
        BusyCursor busy;
        FormPreviewPage(page);
        for (int level = 1; level <= 5; ++level)
            if (!MakeSizes(level)) return;
        // The new page shows in the picture of the current level.
        const int32_t level = ZoomLevel;
        // Hides all five pictures by showing a neighbouring level while it is hidden, then shows
        // the current level again so its picture reappears with the new image. Level 3 passes
        // through level 2, and level 1 also passes through level 2.
        ZoomLevel = level == 1 ? 2 : level - 1;
        HideZoomPicture = true;
        ChangePreview();
        HideZoomPicture = false;
        ZoomLevel = level;
        ChangePreview();
    });
}

void frmPreview::cmdPrevPage_Click() {
    ErrorTrap(QStringLiteral("ErrfrmPreviewcmdPrevPageClickHandler"), [&] {
        // Does nothing on the first page or when there is only one page; otherwise it selects the
        // entry before, and that entry's handler draws the page.
        if (PageCount == 1 || Numbers::LeadingNumber(cboPageNo->currentText()) <= 1) return;
        SelectPageEntry(cboPageNo->currentIndex() - 1);
    });
}

void frmPreview::cmdNextPage_Click() {
    ErrorTrap(QStringLiteral("ErrfrmPreviewcmdNextPageClickHandler"), [&] {
        if (PageCount == 1 || Numbers::LeadingNumber(cboPageNo->currentText()) >= PageCount) return;
        SelectPageEntry(cboPageNo->currentIndex() + 1);
    });
}

void frmPreview::SetZoomButtons() {
    // Level 1 is the largest picture, so zooming in stops there; level 5 is the smallest, so
    // zooming out stops there.
    cmdZoomIn->setEnabled(ZoomLevel != 1);
    cmdZoomOut->setEnabled(ZoomLevel != 5);
}

void frmPreview::cboScale_Click() {
    ErrorTrap(QStringLiteral("ErrfrmPreviewcboScaleClickHandler"), [&] {
        const QString text = cboScale->currentText();
        // An entry text not among kScales leaves ZoomLevel as it was.
        for (int level = 1; level <= 5; ++level)
            if (text == QLatin1String(kScales[level - 1])) ZoomLevel = level;
        if (ZoomLevel >= 1 && ZoomLevel <= 5) SetZoomButtons();
        ChangePreview();
        // resizeME sets the scroll ranges and the position of the newly shown picture.
        resizeME();
    });
}

void frmPreview::cmdZoomIn_Click() {
    ErrorTrap(QStringLiteral("ErrfrmPreviewcmdZoomInClickHandler"), [&] {
        if (ZoomLevel <= 1 || ZoomLevel > 5) return;
        --ZoomLevel;
        cboScale->setCurrentIndex(ZoomLevel - 1); // the list shows the level; the work is done here
        SetZoomButtons();
        ChangePreview();
        resizeME();
    });
}

void frmPreview::cmdZoomOut_Click() {
    ErrorTrap(QStringLiteral("ErrfrmPreviewcmdZoomOutClickHandler"), [&] {
        if (ZoomLevel < 1 || ZoomLevel >= 5) return;
        ++ZoomLevel;
        cboScale->setCurrentIndex(ZoomLevel - 1);
        SetZoomButtons();
        ChangePreview();
        resizeME();
    });
}

void frmPreview::DocPrintProc() {
    cdlgPreview->DialogTitle = QStringLiteral("Print");
    cdlgPreview->Flags = 258;
    const bool selection = DiagnosticsLogView() && DiagnosticsLogView()->textCursor().hasSelection();
    // 1 is added to the dialog flags when the log view has text selected.
    if (selection) cdlgPreview->Flags += 1;
    // When ShowPrintDialog returns false, nothing is printed.
    if (!ShowPrintDialog(*cdlgPreview)) return;
    // With the main window minimized, a message is shown and nothing is printed.
    if (MainWindowOwner() && MainWindowOwner()->isMinimized()) {
        MsgBox(Caption("PRN3"), vbOKOnly);
        return;
    }
    if (MsgBox(Caption("PRN4"), vbQuestion | vbYesNo) != vbYes) return;
    printText();
}

void frmPreview::cmdPrint_Click() {
    // A failure anywhere in printing is reported with the PRN1 message, and in every case the
    // preview closes afterwards.
    if (!ErrorTrap(QStringLiteral("ErrfrmPreviewcmdPrintClickHandler"), [&] { DocPrintProc(); }))
        MsgBox(Caption("PRN1"), vbInformation);
    done(QDialog::Rejected);
}

void frmPreview::cmdClose_Click() {
    done(QDialog::Rejected);
}

void frmPreview::done(int result) {
    // Close, Esc, the close box and Print all unload the preview.
    QDialog::done(result);
    // The base done runs first to end the modal run, and then the window is unloaded.
    UnloadFromHandler(this);
}
