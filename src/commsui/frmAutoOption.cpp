/*
 * A modal warning that asks whether to go on sending a recipe when an option type does not suit
 * the instrument. Ask() runs the dialog with exec() and then unloads it. The unload sits in a
 * local object's destructor, so it also runs if exec() ends with an exception. Form_Load takes its
 * captions from the text table, puts G.AutoOptionParameterName in front of the mismatch text, and
 * places the dialog. Each of the three buttons sets its own flag (G.AutoOptionYes, G.AutoOptionNo
 * or G.AutoOptionYesToAll) and accepts. The caller reads the answer from these flags. No handler
 * clears the flags the other buttons set.
 */
#include "commsui/frmAutoOption.h"

#include "commsui/frmSendRecipe.h"
#include "core/modErrorHandling.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// The send wizard's size, by which the prompt places itself over it, when there is none.
constexpr int kSendWizardWidth = 8970;
constexpr int kSendWizardHeight = 5295;

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int left) {
    auto* b = MakeControl<QPushButton>(parent, name, left, 1080, 1455, 375);
    b->setText(caption);
    b->setAutoDefault(false);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int top, int height) {
    auto* l = MakeControl<QLabel>(parent, name, 120, top, 5055, height);
    l->setText(text);
    l->setWordWrap(true);
    return l;
}

} // namespace

frmAutoOption::frmAutoOption() : FixedDialog(MainWindowOwner(), "frmAutoOption", 5295, 1755) {
    setWindowTitle(QStringLiteral("Warning"));
    setModal(true);

    // The mismatch line names the parameter and may take three lines; the question below it two.
    lblMessage1 = Label(this, "lblMessage1",
                        QStringLiteral("Option Type not compatible with the instrument."), 60, 600);
    lblMessage2 = Label(this, "lblMessage2", QStringLiteral("Proceed with Sending the recipe?"), 690, 375);
    cmdYes = Button(this, "cmdYes", QStringLiteral("Yes"), 240);
    cmdNo = Button(this, "cmdNo", QStringLiteral("No"), 1920);
    cmdYesToAll = Button(this, "cmdYesToAll", QStringLiteral("Yes To All"), 3600);
    cmdYes->setDefault(true);

    connect(cmdYes, &QPushButton::clicked, this,
            Trapped("ErrAutoOptioncmdYesClickHandler", this, &frmAutoOption::cmdYes_Click));
    connect(cmdNo, &QPushButton::clicked, this,
            Trapped("ErrAutoOptioncmdNoClickHandler", this, &frmAutoOption::cmdNo_Click));
    connect(cmdYesToAll, &QPushButton::clicked, this,
            Trapped("ErrAutoOptioncmdYesToAllClickHandler", this, &frmAutoOption::cmdYesToAll_Click));
}

void frmAutoOption::Form_Load() {
    ErrorTrap(QStringLiteral("ErrAutoOptionFormLoadHandler"), [&] {
        lblMessage1->setText(G.AutoOptionParameterName + QLatin1Char(' ') + Caption("AuO2"));
        Place();
        cmdNo->setText(Caption("AuO4"));
        cmdYes->setText(Caption("AuO3"));
        cmdYesToAll->setText(Caption("AuO5"));
        lblMessage2->setText(Caption("AuO1"));
        setWindowTitle(Caption("HEAD14"));
    });
}

void frmAutoOption::Place() {
    QPoint mainWindow;
    if (const QWidget* owner = MainWindowOwner()) mainWindow = owner->pos();
    QSize sendWizard(Twips(kSendWizardWidth), Twips(kSendWizardHeight));
    if (frmSendRecipe::IsLoaded()) sendWizard = frmSendRecipe::Instance()->frameGeometry().size();
    // The dialog goes near the lower right of the send wizard's area, measured from the main
    // window's corner. Example: the main window is at (100, 50) and the wizard is 600 by 350
    // pixels. If Twips(2000) is 133 px and Twips(200) is 13 px, the place is (100+600-133,
    // 50+350-13) = (567, 387).
    QPoint place = mainWindow + QPoint(sendWizard.width() - Twips(2000), sendWizard.height() - Twips(200));
    // Kept on the screen.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect screen = s->availableGeometry();
        // The upper bound goes through qMax so it never drops below the lower bound. A dialog
        // wider than the screen is pinned to the left edge. Example: the screen runs from x 0 to
        // 1919 and the dialog is 400 wide, so the largest x is 1520. A place of 1700 becomes 1520.
        place.setX(qBound(screen.left(), place.x(), qMax(screen.left(), screen.right() + 1 - width())));
        place.setY(qBound(screen.top(), place.y(), qMax(screen.top(), screen.bottom() + 1 - height())));
    }
    move(place);
}

void frmAutoOption::cmdYes_Click() {
    G.AutoOptionYes = true;
    accept();
}

void frmAutoOption::cmdNo_Click() {
    G.AutoOptionNo = true;
    accept();
}

void frmAutoOption::cmdYesToAll_Click() {
    G.AutoOptionYesToAll = true;
    accept();
}

void frmAutoOption::Ask() {
    struct Release {
        ~Release() { Unload(); }
    } release;
    Instance()->exec();
}
