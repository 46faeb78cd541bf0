/*
 * Registers the communication windows by name with the window kit and connects the engines' hooks
 * to them. The read, send, properties and test-connection dialogs get an opener that runs their
 * instance modally through exec(); the others register without one. The option-type hook asks
 * through frmAutoOption. The exchange listener puts the port name and settings it is given into
 * the message tool's first two text boxes.
 */
#include "commsui/CommsWindows.h"

#include "comms/modAutoOptionDetect.h"
#include "comms/modsendModBusStringn.h"
#include "commsui/frmAutoOption.h"
#include "commsui/frmMT.h"
#include "commsui/frmProperties.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "commsui/frmTarkel.h"
#include "commsui/frmTest.h"
#include "commsui/frmTestConnection.h"
#include "widgets/WindowKit.h"
#include "widgets/WindowNames.h"

#include <QLineEdit>

void InstallCommsWindows() {
    RegisterWindow<frmAutoOption>(WindowNames::frmAutoOption);
    RegisterWindow<frmMT>(WindowNames::frmMT);
    RegisterWindow<frmTarkel>(WindowNames::frmTarkel);
    RegisterWindow<frmTest>(WindowNames::frmTest);
    // The dialogs the main window opens are shown modally; each releases itself when it closes.
    RegisterWindow<frmReadRecipe>(WindowNames::frmReadRecipe,
                                  [](const QString&) { frmReadRecipe::Instance()->exec(); });
    RegisterWindow<frmSendRecipe>(WindowNames::frmSendRecipe,
                                  [](const QString&) { frmSendRecipe::Instance()->exec(); });
    RegisterWindow<frmProperties>(WindowNames::frmProperties,
                                  [](const QString&) { frmProperties::Instance()->exec(); });
    RegisterWindow<frmTestConnection>(WindowNames::frmTestConnection,
                                      [](const QString&) { frmTestConnection::Instance()->exec(); });
    // Ask returns only once the user has answered; the answer is left in the G.AutoOption flags.
    SetOptionPrompt([] { frmAutoOption::Ask(); });
    SetExchangeListener([](const QString& portName, const QString& settings) {
        frmMT* tool = frmMT::Instance();
        tool->txt[0]->setText(portName);
        tool->txt[1]->setText(settings);
    });
}
