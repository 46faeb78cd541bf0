#include "commsui/CommsWindows.h"

#include "comms/modAutoOptionDetect.h"
#include "comms/modsendModBusStringn.h"
#include "commsui/frmAutoOption.h"
#include "commsui/frmMT.h"
#include "commsui/frmProperties.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "commsui/frmTarkel.h"
#include "commsui/frmTestConnection.h"
#include "widgets/WindowKit.h"

#include <QLineEdit>

void InstallCommsWindows() {
    RegisterWindow<frmAutoOption>(QStringLiteral("frmAutoOption"));
    RegisterWindow<frmMT>(QStringLiteral("frmMT"));
    RegisterWindow<frmTarkel>(QStringLiteral("frmTarkel"));
    RegisterWindow<frmReadRecipe>(QStringLiteral("frmReadRecipe"));
    RegisterWindow<frmSendRecipe>(QStringLiteral("frmSendRecipe"));
    RegisterWindow<frmProperties>(QStringLiteral("frmProperties"));
    RegisterWindow<frmTestConnection>(QStringLiteral("frmTestConnection"));
    SetOptionPrompt([] { frmAutoOption::Ask(); });
    SetExchangeListener([](const QString& portName, const QString& settings) {
        frmMT* tool = frmMT::Instance();
        tool->txt[0]->setText(portName);
        tool->txt[1]->setText(settings);
    });
}
