// The message tool behind the Modbus transaction: every exchange writes its port and settings
// into the tool's boxes.
#include "comms/modsendModBusStringn.h"
#include "commsui/frmMT.h"
#include "support/CommsLine.h"
#include "support/RulesFixture.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class ExchangeTool : public CommsLine {
protected:
    ExchangeTool() {
        device.SetAddress(10);
        device.SetRegister(40000, 0x1234);
        setpoint.ParameterAddress = 40000;
    }
    ~ExchangeTool() override {
        if (frmMT::IsLoaded()) frmMT::Unload(); // its end is caught
    }
    RulesFixture d;
    clsRecipe& setpoint = d.Parameter(QStringLiteral("Setpoint1"), 7);
};

} // namespace

TEST_F(ExchangeTool, TheMessageToolHoldsThePortAndSettingsOfTheExchange) {
    ASSERT_EQ(SendModBusString(3, 10, 40000, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    // The message tool holds the exchange's port and settings, loaded but never shown.
    ASSERT_TRUE(frmMT::IsLoaded());
    EXPECT_FALSE(frmMT::Instance()->isVisible());
    EXPECT_EQ(frmMT::Instance()->txt[0]->text(), QStringLiteral("Com1:"));
    EXPECT_EQ(frmMT::Instance()->txt[1]->text(), QStringLiteral("19200,N,8,1"));
    EXPECT_TRUE(responder.Records().empty());
}
