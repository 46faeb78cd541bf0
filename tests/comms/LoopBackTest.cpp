// The loop-back test against the simulated device.
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"
#include "support/CommsLine.h"

#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Fault = TestDevice::Fault;
using FaultKind = TestDevice::FaultKind;

class LoopBackTest : public CommsLine {
protected:
    // Something left in Receive, to see whether the test empties it.
    void LeaveInReceive() { PortOwner::Instance()->Receive->setPlainText(QStringLiteral("xy")); }
};

} // namespace

TEST_F(LoopBackTest, TrueOnlyForAnEchoOfTheRequest) {
    const struct {
        const char* name;
        std::function<void(TestDevice&)> setup;
        bool echoed;
        bool receiveEmptied;
    } cases[] = {
        {"echo", [](TestDevice&) {}, true, false},
        {"echo with a damaged CRC", [](TestDevice& d) { d.SetFault(8, 0, Fault::Of(FaultKind::BadCrc)); },
         true, false},
        {"exception reply", [](TestDevice& d) { d.SetFault(8, 0, Fault::Exception(1)); }, false, true},
        {"other data bytes", [](TestDevice& d) { d.SetFault(8, 0, Fault::Of(FaultKind::WrongData)); }, false,
         true},
        {"short reply", [](TestDevice& d) { d.SetFault(8, 0, Fault::Of(FaultKind::WrongByteCount)); }, false,
         true},
    };
    device.SetAddress(10);
    G.DeviceAddress = 10;
    size_t frames = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.ClearFaults();
        c.setup(device);
        LeaveInReceive();
        Control()->SetPortOpen(true);

        EXPECT_EQ(LoopBack(), c.echoed);

        ASSERT_TRUE(device.WaitForFrames(++frames));
        EXPECT_EQ(device.Frames().back(), WithCrc(QByteArray::fromHex("0A0800000000")));
        EXPECT_EQ(ReceivedText(), c.receiveEmptied ? QString() : QStringLiteral("xy"));
        EXPECT_FALSE(Control()->PortOpen());
    }
    EXPECT_TRUE(DiagnosticsLog()->isEmpty());
}

TEST_F(LoopBackTest, FalseWithoutSendingWhenThePortOrTheAddressIsUnusable) {
    LeaveInReceive();
    auto holder = SerialDevice::Open(device.SlavePath());
    ASSERT_TRUE(holder);
    EXPECT_FALSE(LoopBack());
    holder.reset();
    G.DeviceAddress = 256;
    EXPECT_FALSE(LoopBack());
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_EQ(ReceivedText(), QStringLiteral("xy"));
}

TEST_F(LoopBackTest, NoDeviceGivesFalseAndLeavesReceiveAlone) {
    device.SetFaultForAll(Fault::Of(FaultKind::Silence));
    LeaveInReceive();
    EXPECT_FALSE(LoopBack());
    EXPECT_EQ(device.Frames().size(), 1u); // one attempt only
    EXPECT_EQ(ReceivedText(), QStringLiteral("xy"));
}
