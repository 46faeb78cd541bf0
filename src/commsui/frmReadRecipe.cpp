#include "commsui/frmReadRecipe.h"

#include "app/frmSelect.h"
#include "comms/Delay.h"
#include "comms/TransferProgress.h"
#include "comms/modReadRecipe.h"
#include "mainwindow/frmMain.h"
#include "platform/Display.h"
#include "state/Globals.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace {

constexpr int FrameLeft = 2040, FrameTop = 2280, FrameWidth = 6735, FrameHeight = 255, BarStart = 15;

QString Text(const char* key) {
    return G.LanguageTexts(QLatin1String(key));
}

// The wizard's status line and bar as the read engine sees them.
class ReadProgress : public TransferProgress {
public:
    explicit ReadProgress(frmReadRecipe* w) : TransferProgress(w), m_w(w) {}
    void SetStatusText(const QString& text) override { m_w->lblReadStatus->setText(text); }
    void ShowCurrentProgress() override { m_w->shpReadCurrentProgress->show(); }
    float ProgressFrameWidth() const override { return FrameWidth; }
    float CurrentProgressWidth() const override { return m_width; }
    void SetCurrentProgressWidth(float width) override {
        m_width = width;
        m_w->shpReadCurrentProgress->resize(Twips(int(std::lround(width))), Twips(FrameHeight));
    }
    void SetCommsSettingsText(const QString& text) override { m_w->lblCommsSettings->setText(text); }

private:
    frmReadRecipe* m_w;
    float m_width = BarStart;
};

} // namespace

frmReadRecipe::frmReadRecipe() {
    setObjectName(QStringLiteral("frmReadRecipe"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips(8955), Twips(5520));
    lblCommsSettings = new QLabel(this);
    lblCommsSettings->setObjectName(QStringLiteral("lblCommsSettings"));
    lblCommsSettings->setGeometry(TwipsRect(2040, 1560, 6735, 495));
    lblReadStatus = new QLabel(this);
    lblReadStatus->setObjectName(QStringLiteral("lblReadStatus"));
    lblReadStatus->setGeometry(TwipsRect(2040, 1920, 6735, 255));
    shpReadProgress = new QFrame(this);
    shpReadProgress->setObjectName(QStringLiteral("shpReadProgress"));
    shpReadProgress->setFrameShape(QFrame::Box);
    shpReadProgress->setGeometry(TwipsRect(FrameLeft, FrameTop, FrameWidth, FrameHeight));
    shpReadCurrentProgress = new QFrame(this);
    shpReadCurrentProgress->setObjectName(QStringLiteral("shpReadCurrentProgress"));
    shpReadCurrentProgress->setAutoFillBackground(true);
    QPalette pal = shpReadCurrentProgress->palette();
    pal.setColor(QPalette::Window, QColor(61, 89, 171));
    shpReadCurrentProgress->setPalette(pal);
    shpReadCurrentProgress->setGeometry(TwipsRect(FrameLeft, FrameTop, BarStart, FrameHeight));
    shpReadCurrentProgress->hide();
    cmdNext = new QPushButton(this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setGeometry(TwipsRect(6600, 4920, 1095, 375));
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(TwipsRect(7800, 4920, 1095, 375));
    connect(cmdNext, &QPushButton::clicked, this, &frmReadRecipe::cmdNext_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmReadRecipe::cmdCancel_Click);
}

void frmReadRecipe::Form_Load() {
    setWindowTitle(Text("HEAD5"));
    cmdNext->setText(Text("COMM10"));
    cmdCancel->setText(Text("COMM2"));
    lblReadStatus->setText(Text("RR2"));
}

void frmReadRecipe::cmdNext_Click() {
    G.AutoDetectAddress = 1;
    lblCommsSettings->clear();
    if (m_readDone) {
        Finish(G.RecipeReadOK);
        return;
    }
    cmdNext->setEnabled(false);
    cmdCancel->setEnabled(true);
    shpReadCurrentProgress->resize(Twips(BarStart), Twips(FrameHeight));
    shpReadCurrentProgress->show();
    auto* progress = new ReadProgress(this);
    m_reading = true;
    ReadDeviceRecipe(progress);
    m_reading = false;
    delete progress;
    if (m_finishing) { // Cancel ended the wizard during the read
        ReleaseLater();
        return;
    }
    m_readDone = true;
    cmdNext->setText(Text("COMM13"));
    cmdNext->setEnabled(true);
    cmdCancel->setEnabled(false);
}

void frmReadRecipe::cmdCancel_Click() {
    Delay(5);
    if (m_finishing) return;
    G.ReadRecipeIndex = G.CurrentRecipe ? G.CurrentRecipe->Count() : 0;
    G.AutoDetectAddress = 300;
    Finish(false);
}

void frmReadRecipe::Finish(bool toMainWindow) {
    if (m_finishing) return;
    m_finishing = true;
    if (!toMainWindow) {
        G.ReadRecipeIndex = G.CurrentRecipe ? G.CurrentRecipe->Count() : 0;
        G.AutoDetectAddress = 300;
    }
    lblCommsSettings->clear();
    done(toMainWindow ? Accepted : Rejected);
    if (!m_reading) ReleaseLater();
    if (toMainWindow) {
        if (frmSelect::IsLoaded()) frmSelect::Instance()->hide();
        frmMain::Instance()->show();
    } else {
        frmSelect::Instance()->show();
    }
}

void frmReadRecipe::ReleaseLater() {
    // Released once the handler that ends the wizard has returned.
    QTimer::singleShot(0, this, [this] {
        if (IsLoaded() && Instance() == this) Unload();
    });
}

void frmReadRecipe::reject() {
    cmdCancel_Click();
}

void frmReadRecipe::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!m_finishing) reject();
}
