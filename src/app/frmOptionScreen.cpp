/*
 * Lays out and runs the options dialog. The constructor builds the controls and routes each click
 * through a named error trap. Form_Load fills the controls from AppConfig and G and sets the
 * captions. OK gathers fifteen row values, writes them to the settings table and only then copies
 * them into memory. OK, Cancel and Esc all end through CloseLater, whose m_closing flag makes any
 * later click do nothing.
 */
#include "app/frmOptionScreen.h"

#include "app/AppSettings.h"
#include "core/AppVersion.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "platform/AppFolder.h"
#include "platform/Database.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

namespace {

// Gives the "True"/"False" text that cmdOK_Click writes for the warning, proxy and loop-back
// flags.
QString TruthText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The header strip: a band drawn for this program.
QPixmap HeaderStrip(const QSize& size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    // The gradient varies along x only, from the darker colour at the left edge to the lighter one
    // at the right, and fillRect covers the whole pixmap.
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(61, 89, 171));
    g.setColorAt(1, QColor(160, 180, 230));
    p.fillRect(pixmap.rect(), g);
    return pixmap;
}

} // namespace

void WriteConfigRows(const QStringList& values) {
    Db::Connection connection(AppFolder::Join(QStringLiteral("Parvane-DB.mdb")));
    Db::Recordset rows(connection, QStringLiteral("CONFIG_GEN"));
    // The count is checked before the transaction starts, so a short table fails with nothing
    // written. For example, 14 rows against 15 values raises.
    if (rows.RecordCount() < values.size())
        ThrowRuntimeError(Err::DatabaseError, Db::ErrorSource,
                          QStringLiteral("The settings table CONFIG_GEN has %1 rows; %2 are needed")
                              .arg(rows.RecordCount())
                              .arg(values.size()));
    Db::Transaction transaction(connection);
    for (int i = 0; i < values.size(); ++i) {
        // Positions are 1-based, so value i goes to row i + 1; field 2 is the column that is
        // written.
        rows.SetAbsolutePosition(i + 1);
        rows.SetValue(2, values[i]);
    }
    // Commit is reached only after every SetValue has returned; a throw inside the loop skips it.
    transaction.Commit();
}

QString frmOptionScreen::FixedRow10() {
    return AppTitle();
}

QString frmOptionScreen::FixedRow11() {
    // For example, Major 2, Minor 5 and Revision 10 give "2.5.10".
    return QStringLiteral("%1.%2.%3").arg(AppVersion::Major).arg(AppVersion::Minor).arg(AppVersion::Revision);
}

frmOptionScreen::frmOptionScreen() : FixedDialog(nullptr, "frmOptionScreen", 6975, 3030, SystemFrame) {

    // The visible controls are the header, the title, the two check boxes and the two buttons. The
    // rest exist only so Form_Load can fill them and cmdOK_Click can read them.
    Image1 = MakeControl<QLabel>(this, "Image1", 0, 0, 6975, 735);
    Image1->setScaledContents(true);
    // The pixmap is made at the size MakeControl gave the label, and scaled contents stretch it if
    // the label is resized.
    Image1->setPixmap(HeaderStrip(Image1->size()));
    lblOptionsScreen = MakeControl<QLabel>(this, "lblOptionsScreen", 240, 180, 6500, 375);
    ChangeFont(lblOptionsScreen, lblOptionsScreen->font().pointSizeF() * 1.3, true);
    lblOptionsScreen->setStyleSheet(QStringLiteral("color: white;"));
    chkWarning = MakeControl<QCheckBox>(this, "chkWarning", 360, 960, 6255, 375);
    chkLoopBack = MakeControl<QCheckBox>(this, "chkLoopBack", 360, 1440, 6255, 375);
    cmdOK = MakeControl<QPushButton>(this, "cmdOK", 4560, 2400, 1095, 375);
    cmdCancel = MakeControl<QPushButton>(this, "cmdCancel", 5760, 2400, 1095, 375);
    cmdOK->setDefault(true);

    // Never shown: the device address, and the tab control outside the visible area.
    lblDeviceAddress = MakeControl<QLabel>(this, "lblDeviceAddress", 360, 1920, 1800, 315);
    lblDeviceAddress->hide();
    cmbDeviceAddress = MakeControl<QComboBox>(this, "cmbDeviceAddress", 2280, 1920, 1095, 315);
    cmbDeviceAddress->setEditable(false);
    cmbDeviceAddress->hide();
    ssTabOptions = MakeControl<QTabWidget>(this, "ssTabOptions", 8000, 0, 6000, 3000);
    // Tab 0 is an empty page and tab 1 holds the web and proxy controls; Form_Load names the tabs
    // by these indexes.
    ssTabOptions->addTab(new QWidget, QString());
    auto* web = new QWidget;
    ssTabOptions->addTab(web, QString());
    lblWebAddress = MakeControl<QLabel>(web, "lblWebAddress", 120, 120, 1800, 315);
    txtServerAddress = MakeControl<QLineEdit>(web, "txtServerAddress", 2040, 120, 3600, 315);
    Frame1 = MakeControl<QGroupBox>(web, "Frame1", 120, 600, 5640, 1800);
    chkProxy = MakeControl<QCheckBox>(Frame1, "chkProxy", 120, 240, 3000, 315);
    lblProxy = MakeControl<QLabel>(Frame1, "lblProxy", 120, 720, 1800, 315);
    txtProxy = MakeControl<QLineEdit>(Frame1, "txtProxy", 2040, 720, 3360, 315);
    lblPort = MakeControl<QLabel>(Frame1, "lblPort", 120, 1200, 1800, 315);
    txtProxyPort = MakeControl<QLineEdit>(Frame1, "txtProxyPort", 2040, 1200, 1095, 315);
    ssTabOptions->hide();

    // Each Trapped wrapper runs the handler under its own error-trap name.
    connect(chkProxy, &QCheckBox::clicked, this,
            Trapped("ErrOptionScreenchkProxyClickHandler", this, &frmOptionScreen::chkProxy_Click));
    connect(cmbDeviceAddress, &QComboBox::activated, this,
            Trapped("ErrOptionScreencmbDeviceAddressClickHandler", this,
                    &frmOptionScreen::cmbDeviceAddress_Click));
    connect(cmdOK, &QPushButton::clicked, this,
            Trapped("ErrOptionScreencmdOKClickHandler", this, &frmOptionScreen::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this,
            Trapped("ErrOptionScreencmdCancelClickHandler", this, &frmOptionScreen::cmdCancel_Click));
}

void frmOptionScreen::Form_Load() {
    // A failing step ends the load; the controls not yet filled stay as they are.
    ErrorTrap(QStringLiteral("ErrOptionScreenFormLoadHandler"), [&] {
        if (QWidget* main = MainWindowOwner()) {
            const QRect m = main->frameGeometry();
            // Places the dialog one eighth of the main window's width and height in from its
            // top-left corner. For example, an 800x600 frame at (100, 50) puts it at (200, 125).
            move(m.left() + m.width() / 8, m.top() + m.height() / 8);
        }
        chkWarning->setChecked(AppConfig.ShowStartupWarning);
        chkLoopBack->setChecked(G.LoopBackBeforeTransfer);
        chkProxy->setChecked(AppConfig.UseProxy);
        // The proxy fields start enabled or disabled to match the stored flag, before any click on
        // chkProxy.
        SetProxyFieldsEnabled(AppConfig.UseProxy);
        // Address n ends up at index n - 1, so the find below gives index 0 for address 1.
        for (int i = 1; i <= 255; ++i) cmbDeviceAddress->addItem(QString::number(i));
        // An address outside 1..255 selects no entry; OK writes it back unchanged.
        cmbDeviceAddress->setCurrentIndex(cmbDeviceAddress->findText(QString::number(G.DeviceAddress)));
        txtServerAddress->setText(G.WebSiteAddress);
        txtProxy->setText(AppConfig.ProxyServer);
        txtProxyPort->setText(QString::number(AppConfig.ProxyPort));
        lblOptionsScreen->setText(Caption("OPT4"));
        ssTabOptions->setTabText(1, Caption("OPT2"));
        ssTabOptions->setTabText(0, Caption("OPT1"));
        ssTabOptions->setCurrentIndex(0);
        lblWebAddress->setText(Caption("OPT5"));
        Frame1->setTitle(Caption("OPT3"));
        chkProxy->setText(Caption("OPT6"));
        lblProxy->setText(Caption("OPT7"));
        lblPort->setText(Caption("OPT8"));
        cmdOK->setText(Caption("COMM1"));
        cmdCancel->setText(Caption("COMM2"));
        chkLoopBack->setText(Caption("OPT11"));
        chkWarning->setText(Caption("OPT12"));
        setWindowTitle(Caption("HEAD8"));
    });
}

void frmOptionScreen::SetProxyFieldsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{lblProxy, lblPort, txtProxy, txtProxyPort})
        w->setEnabled(enabled);
}

void frmOptionScreen::chkProxy_Click() {
    SetProxyFieldsEnabled(chkProxy->isChecked());
}

// The choice takes effect at once, before OK or Cancel; text that does not parse as a number
// leaves the address as it was.
void frmOptionScreen::cmbDeviceAddress_Click() {
    bool ok = false;
    const int address = cmbDeviceAddress->currentText().toInt(&ok);
    if (ok) G.DeviceAddress = int16_t(address);
}

void frmOptionScreen::cmdOK_Click() {
    if (m_closing) return;
    // These values start as the stored ones, so with the proxy box unchecked OK writes back the
    // current server and port.
    QString proxyServer = AppConfig.ProxyServer;
    int16_t proxyPort = AppConfig.ProxyPort;
    QStringList rows;
    AppError error(0, {}, {});
    const bool stored = ErrorTrap(
        QStringLiteral("ErrOptionScreencmdOKClickHandler"),
        [&] {
            if (chkProxy->isChecked()) {
                proxyServer = txtProxy->text().trimmed();
                // If this conversion throws, the trap ends with stored false and nothing is
                // written.
                proxyPort = Numbers::WholeNumber16(Numbers::LeadingNumber(txtProxyPort->text()));
            }
            // The order of this list is the table order: element k becomes row k + 1.
            rows = {G.LanguageName,
                    TruthText(chkWarning->isChecked()),
                    proxyServer,
                    QString::number(proxyPort),
                    txtServerAddress->text().trimmed(),
                    G.SplashImagePath,
                    G.HeaderImagePath,
                    AppConfig.ConfigRow8,
                    AppConfig.ConfigRow9,
                    FixedRow10(),
                    FixedRow11(),
                    QString::number(G.DeviceAddress),
                    TruthText(AppConfig.UseProxy),
                    AppConfig.ConfigRow14,
                    TruthText(chkLoopBack->isChecked())};
            WriteConfigRows(rows);
        },
        &error);
    // On failure no global is touched, the message shows the error's description, and the dialog
    // stays open for another try.
    if (!stored) {
        MsgBox(Caption("PV171") + QStringLiteral("\r\n") + error.Description, vbExclamation);
        return;
    }
    // The in-memory settings change only after the transaction has committed, so they match what
    // the table holds.
    AppConfig.ProxyServer = proxyServer;
    AppConfig.ProxyPort = proxyPort;
    AppConfig.ShowStartupWarning = chkWarning->isChecked();
    G.LoopBackBeforeTransfer = chkLoopBack->isChecked();
    // rows[4] is the trimmed server address, the same text that was written.
    G.WebSiteAddress = rows[4];
    AppConfig.ConfigRow10 = rows[9];
    AppConfig.ConfigRow11 = rows[10];
    CloseLater();
}

void frmOptionScreen::cmdCancel_Click() {
    if (m_closing) return;
    CloseLater();
}

void frmOptionScreen::CloseLater() {
    // m_closing is set first, so clicks that arrive while the dialog is closing return at once.
    m_closing = true;
    done(Rejected);
    // Unloading waits for the next event-loop turn, so the click handler returns before the form
    // is torn down. The check skips forms that were already unloaded or replaced as the default
    // instance.
    QTimer::singleShot(0, this, [this] {
        if (IsLoaded() && Instance() == this) Unload();
    });
}

void frmOptionScreen::reject() {
    // Esc and window closing take the Cancel path, so the m_closing guard applies to them as well.
    cmdCancel_Click();
}

void frmOptionScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        // F1 is consumed here and opens the help page; every other key goes to the base dialog.
        event->accept();
        OpenHelpTopic(QStringLiteral("options.html"));
        return;
    }
    FixedDialog::keyPressEvent(event);
}
