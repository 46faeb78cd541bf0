#include "app/frmSelect.h"

#include "comms/modFile.h"

#include "app/modErrorHandling.h"
#include "model/modDriverLoader.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QVBoxLayout>

frmSelect::frmSelect() {
    setObjectName(QStringLiteral("frmSelect"));
    cmbDrivers = new QComboBox(this);
    cmbDrivers->setObjectName(QStringLiteral("cmbDrivers"));
    cmbDrivers->setEditable(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cmbDrivers);
}

void frmSelect::FillCollections() {
    // Warnings about a driver that still loads go to the diagnostics log.
    const auto previous = DriverLoader::SetLogSink([](const QString& line) {
        AddTextToBox(DiagnosticsLog(), LogTime() + QStringLiteral(": ") + line, LogColour::Red);
    });
    struct RestoreSink {
        DriverLoader::LogSink sink;
        ~RestoreSink() { DriverLoader::SetLogSink(std::move(sink)); }
    } restore{previous};
    try {
        DriverLoader::Load(cmbDrivers->currentText());
        DriverLoaded = true;
    } catch (...) {
        // The loader has closed its record set and connection by the time the error gets here.
        const AppError e = CurrentError();
        MsgBox(e.Source + QStringLiteral("-->") + e.Description, vbOKOnly, QStringLiteral("Error"));
        DriverLoaded = false;
        ShowErrorInBox(QStringLiteral("ErrSelectcmdGoClickHandler"));
    }
}
