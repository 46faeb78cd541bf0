#include "commsui/frmAutoOption.h"

#include "app/Globals.h"
#include "app/modErrorHandling.h"
#include "commsui/frmSendRecipe.h"
#include "mainwindow/frmMain.h"
#include "platform/Display.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// The send wizard's size, by which the prompt places itself over it, when there is none.
constexpr int kSendWizardWidth = 8970;
constexpr int kSendWizardHeight = 5295;

QString Text(const char* key) {
    return G.LanguageTexts.Item(QString::fromLatin1(key));
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int left) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(TwipsRect(left, 1080, 1455, 375));
    b->setAutoDefault(false);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int top) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(TwipsRect(120, top, 5055, 375));
    return l;
}

} // namespace

frmAutoOption::frmAutoOption()
    : QDialog(frmMain::IsLoaded() ? frmMain::Instance() : nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                  Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmAutoOption"));
    setFixedSize(Twips(5295), Twips(1755));
    setWindowTitle(QStringLiteral("Warning"));
    setModal(true);

    lblMessage1 =
        Label(this, "lblMessage1", QStringLiteral("Option Type not compatible with the instrument."), 120);
    lblMessage2 = Label(this, "lblMessage2", QStringLiteral("Proceed with Sending the recipe?"), 540);
    cmdYes = Button(this, "cmdYes", QStringLiteral("Yes"), 240);
    cmdNo = Button(this, "cmdNo", QStringLiteral("No"), 1920);
    cmdYesToAll = Button(this, "cmdYesToAll", QStringLiteral("Yes To All"), 3600);
    cmdYes->setDefault(true);

    connect(cmdYes, &QPushButton::clicked, this, &frmAutoOption::cmdYes_Click);
    connect(cmdNo, &QPushButton::clicked, this, &frmAutoOption::cmdNo_Click);
    connect(cmdYesToAll, &QPushButton::clicked, this, &frmAutoOption::cmdYesToAll_Click);
}

void frmAutoOption::Form_Load() {
    ErrorTrap(QStringLiteral("ErrAutoOptionFormLoadHandler"), [&] {
        lblMessage1->setText(G.AutoOptionParameterName + QLatin1Char(' ') + Text("AuO2"));
        Place();
        cmdNo->setText(Text("AuO4"));
        cmdYes->setText(Text("AuO3"));
        cmdYesToAll->setText(Text("AuO5"));
        lblMessage2->setText(Text("AuO1"));
        setWindowTitle(Text("HEAD14"));
    });
}

void frmAutoOption::Place() {
    QPoint mainWindow;
    if (frmMain::IsLoaded()) mainWindow = frmMain::Instance()->pos();
    QSize sendWizard(Twips(kSendWizardWidth), Twips(kSendWizardHeight));
    if (frmSendRecipe::IsLoaded()) sendWizard = frmSendRecipe::Instance()->frameGeometry().size();
    QPoint place = mainWindow + QPoint(sendWizard.width() - Twips(2000), sendWizard.height() - Twips(200));
    // Kept on the screen.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect screen = s->availableGeometry();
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
