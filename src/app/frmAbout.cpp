/*
 * Builds the about box's fixed layout and three painted pictures, then on load fills in the
 * captions and version and swaps in the header and about pictures named by the settings. The
 * constructor paints the built-in pictures at the label sizes, so the box looks complete even when
 * Form_Load stops early. Every way of closing goes through CloseLater, which accepts the dialog
 * once and unloads the default instance on a later turn of the event loop.
 */
#include "app/frmAbout.h"

#include "app/AppPictures.h"
#include "core/AppVersion.h"
#include "core/modErrorHandling.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace {

const QColor Brand(61, 89, 171);

} // namespace

// Paints a horizontal gradient, four translucent white ellipses and the program name. Every
// coordinate is a fraction of the height, so the picture scales with the label.
QPixmap frmAbout::BuiltInHeader(const QSize& size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, Brand);
    g.setColorAt(1, QColor(170, 190, 235));
    p.fillRect(pixmap.rect(), g);
    // A stylised butterfly's wings at the left.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    // With h = 100 the wings span x 20 to 115, and the text box starts at x 140, clear of them.
    const qreal h = size.height();
    p.drawEllipse(QRectF(h * 0.2, h * 0.15, h * 0.45, h * 0.4));
    p.drawEllipse(QRectF(h * 0.7, h * 0.15, h * 0.45, h * 0.4));
    p.drawEllipse(QRectF(h * 0.3, h * 0.5, h * 0.35, h * 0.3));
    p.drawEllipse(QRectF(h * 0.7, h * 0.5, h * 0.35, h * 0.3));
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    f.setPixelSize(int(h * 0.38));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(h * 1.4, 0, size.width() - h * 1.4, h), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Vantor Parvane"));
    return pixmap;
}

QPixmap frmAbout::BuiltInAbout(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The 6-pixel inset keeps the 2-pixel outline and the rounded corners inside the pixmap.
    const QRectF r = QRectF(pixmap.rect()).adjusted(6, 6, -6, -6);
    // A controller's front: a case, a display with a reading, and three keys.
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(225, 228, 235));
    p.drawRoundedRect(r, 8, 8);
    const QRectF display(r.left() + r.width() * 0.12, r.top() + r.height() * 0.12, r.width() * 0.76,
                         r.height() * 0.38);
    p.setBrush(QColor(20, 30, 20));
    p.drawRect(display);
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    f.setPixelSize(int(display.height() * 0.6));
    p.setFont(f);
    p.setPen(QColor(255, 80, 60));
    p.drawText(display, Qt::AlignCenter, QStringLiteral("25.0"));
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(Brand);
    // Each key is a circle 16% of the inner width across, with left edges at 18%, 44% and 70%. The
    // last one ends at 86%, still inside the case.
    const qreal key = r.width() * 0.16;
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(
            QRectF(r.left() + r.width() * (0.18 + 0.26 * i), r.top() + r.height() * 0.66, key, key));
    return pixmap;
}

QPixmap frmAbout::BuiltInConfig(const QSize& size) {
    QPixmap pixmap(size);
    // The transparent fill leaves only the cog visible on the form's background.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A cog.
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    // The 16 vertices, one every π/8 radians, alternate between the outer radius and 75% of it,
    // which gives eight teeth. For a 32-pixel square the outer radius is 14.4, the inner radius
    // 10.8 and the white hub 4.32.
    const qreal outer = std::min(size.width(), size.height()) * 0.45;
    QPainterPath cog;
    for (int i = 0; i < 16; ++i) {
        const qreal a = i * 3.14159265 / 8;
        const qreal radius = (i % 2 == 0) ? outer : outer * 0.75;
        const QPointF pt(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
        if (i == 0)
            cog.moveTo(pt);
        else
            cog.lineTo(pt);
    }
    cog.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(120, 130, 150));
    p.drawPath(cog);
    p.setBrush(Qt::white);
    p.drawEllipse(c, outer * 0.3, outer * 0.3);
    return pixmap;
}

frmAbout::frmAbout() : FixedDialog(nullptr, "frmAbout", 7635, 4305, SystemFrame) {
    // The window colour is set to the palette's Base colour, and auto-fill makes the dialog paint
    // it behind its controls.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    pctTarkel = MakeControl<QLabel>(this, "pctTarkel", 0, 0, 7695, 1095);
    // pctTarkel and imgAbout scale their pixmap to the label, so a settings picture of any size
    // fills the same area. imgConfig does not scale its pixmap.
    pctTarkel->setScaledContents(true);
    pctTarkel->setPixmap(BuiltInHeader(pctTarkel->size()));
    imgAbout = MakeControl<QLabel>(this, "imgAbout", 120, 1215, 2415, 2415);
    imgAbout->setScaledContents(true);
    imgAbout->setPixmap(BuiltInAbout(imgAbout->size()));
    imgConfig = MakeControl<QLabel>(this, "imgConfig", 2760, 3240, 480, 480);
    imgConfig->setPixmap(BuiltInConfig(imgConfig->size()));
    lblVersion = MakeControl<QLabel>(this, "lblVersion", 2760, 1320, 4695, 735);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
    ChangeFont(lblVersion, 0, true);
    lblCopyRight = MakeControl<QLabel>(this, "lblCopyRight", 2760, 2280, 4695, 735);
    lblCopyRight->setWordWrap(true);
    lblCopyRight->setAlignment(Qt::AlignRight | Qt::AlignTop);
    cmdHelp = MakeControl<QPushButton>(this, "cmdHelp", 5040, 3240, 1095, 375);
    cmdOK = MakeControl<QPushButton>(this, "cmdOK", 6240, 3240, 1095, 375);
    cmdOK->setDefault(true);
    Command1 = MakeControl<QPushButton>(this, "Command1", 3480, 3240, 975, 375);
    Command1->hide();

    connect(cmdOK, &QPushButton::clicked, this,
            Trapped("ErrAboutcmdOKClickHandler", this, &frmAbout::cmdOK_Click));
    connect(cmdHelp, &QPushButton::clicked, this,
            Trapped("ErrAboutcmdHelpClickHandler", this, &frmAbout::cmdHelp_Click));
    connect(Command1, &QPushButton::clicked, this,
            Trapped("ErrAboutCommand1ClickHandler", this, &frmAbout::Command1_Click));
}

void frmAbout::Form_Load() {
    // A failing step ends the load; the pictures not yet loaded keep the built-in ones.
    ErrorTrap(QStringLiteral("ErrAboutFormLoadHandler"), [&] {
        if (QWidget* main = MainWindowOwner()) {
            const QRect m = main->frameGeometry();
            // Puts the box's top-left corner a quarter of the way into the main window's frame,
            // shifted left by Twips(500). For example, a frame at left 100 and 800 wide gives x =
            // 300 − Twips(500).
            move(m.width() / 4 + m.left() - Twips(500), m.height() / 4 + m.top());
        }
        cmdOK->setText(Caption("COMM1"));
        lblCopyRight->setText(Caption("SPL2"));
        lblVersion->setText(Caption("SPL1") + QLatin1Char(' ') + QString::number(AppVersion::Major) +
                            QLatin1Char('.') + QString::number(AppVersion::Minor) + QLatin1Char('\n') +
                            Caption("MA14") + QString::number(AppVersion::Revision));
        cmdHelp->setText(Caption("COMM5"));
        setWindowTitle(Caption("AB1"));
        const QPixmap header = SettingPicture(G.HeaderImagePath);
        // Returning here keeps the built-in pictures. The about picture is tried only after the
        // header loaded.
        if (header.isNull()) return;
        pctTarkel->setPixmap(header);
        const QPixmap about = SettingPicture(G.SplashImagePath);
        if (about.isNull()) return;
        imgAbout->setPixmap(about);
    });
}

void frmAbout::cmdOK_Click() {
    CloseLater();
}

void frmAbout::cmdHelp_Click() {
    OpenHelpTopic(QStringLiteral("index.htm"));
}

void frmAbout::Command1_Click() {
    ErrorTrap(QStringLiteral("ErrAboutCommand1ClickHandler"), [&] {
        // Reads the current recipe through Drivers() on each call and shows the item's maximum and
        // minimum in one message box.
        const auto line = [](const char* head, int position) {
            const clsRecipe& item = Drivers().CurrentRecipe->Item(position);
            MsgBox(QLatin1String(head) + QString::number(item.MaxValue) + QStringLiteral(" Min : ") +
                       QString::number(item.MinValue),
                   vbOKOnly);
        };
        line("High ...Max :", 125);
        line("Low ...Max :", 126);
    });
}

void frmAbout::CloseLater() {
    // m_closing makes the close run only once, even when OK and Esc both arrive.
    if (m_closing) return;
    m_closing = true;
    done(Accepted);
    // The unload is deferred, so the dialog is not destroyed inside the click or key handler that
    // called this. The check skips it when this instance was already unloaded or a newer one is
    // the default.
    QTimer::singleShot(0, this, [this] {
        if (IsLoaded() && Instance() == this) Unload();
    });
}

// Esc and the close box end up here, so they take the same one-time close path as OK.
void frmAbout::reject() {
    CloseLater();
}
