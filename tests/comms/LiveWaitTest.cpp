// Every wait on the device runs the window's events: the longest stretch in which a 10 ms timer of
// the window's thread does not tick, during the transfers that wait longest on the device (reads
// of replies that take a second or never come, the quiet waits of the careful time at the capped
// bound, one try of the automatic detection), stays far below the documented read of 2.56 s
// that each of those waits would otherwise hold the window for. The bound asserted leaves room for
// a busy machine; the tight goal is the benchmark's.
#include "comms/CountTexts.h"
#include "comms/modAutoDetect.h"
#include "comms/modReadRecipe.h"
#include "comms/modSendRecipe.h"
#include "comms/modsendModBusStringn.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/EventGaps.h"
#include "support/FakeProgress.h"
#include "support/KeyTexts.h"
#include "support/PromptAnswers.h"
#include "support/RulesFixture.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using Fault = TestDevice::Fault;
using FaultKind = TestDevice::FaultKind;

// Far below the 2.56 s that one read alone held the window for, and far above what a busy machine
// adds to a 10 ms tick.
constexpr double kGapBoundMs = 1000;

enum class Transfer {
    SlowReadWithADrop,   // a read of 3 from a device answering in 1 s, the second request dropped
    SilentRead,          // a read of 1 from a device that never answers: two attempts
    CappedSendWithADrop, // a send of 4 to a device whose bound is at the cap, the second write dropped
    DetectionTry,        // automatic detection with no device answering, cancelled at its first try
};

struct LiveCase {
    std::string name;
    Transfer transfer;
};
void PrintTo(const LiveCase& c, std::ostream* os) {
    *os << c.name;
}

class LiveWaits : public CommsLine, public ::testing::WithParamInterface<LiveCase> {
protected:
    LiveWaits() {
        AddKeyTexts({"SR3", "SR5", "AuO1", "AuO2", "AuO3", "AuO4", "AuO5", "HEAD14", "RR20", "RR21"});
        AddCountLineTexts();
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        G.CommParity = QStringLiteral("N");
        device.SetPacing(true);
    }

    clsRecipe& Item(int i, double value) {
        clsRecipe& item = d.Parameter(QStringLiteral("Parameter%1").arg(i), value);
        item.ParameterAddress = 600 + i;
        return item;
    }

    RulesFixture d;
    FakeProgress progress;
    PromptAnswers answers;
};

TEST_P(LiveWaits, TheWindowsEventsRunThroughEveryWaitOnTheDevice) {
    const Transfer transfer = GetParam().transfer;
    EventGaps gaps;
    switch (transfer) {
    case Transfer::SlowReadWithADrop: {
        G.LoopBackBeforeTransfer = true;
        device.SetAnswerTimes({1000});
        for (int i = 0; i < 3; ++i) {
            Item(i, 7);
            device.SetRegister(uint16_t(600 + i), uint16_t(1000 + i));
        }
        device.SetFault(3, 601, Fault::Of(FaultKind::Silence).Once());
        gaps.Start();
        ReadDeviceRecipe(&progress);
        gaps.Stop();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Drivers().CurrentRecipe->Item(i + 1).Value, 1000 + i) << i;
        break;
    }
    case Transfer::SilentRead:
        G.LoopBackBeforeTransfer = false;
        Item(0, 7);
        device.SetFaultForAll(Fault::Of(FaultKind::Silence));
        gaps.Start();
        ReadDeviceRecipe(&progress);
        gaps.Stop();
        EXPECT_EQ(Drivers().CurrentRecipe->Item(1).Value, 7);
        break;
    case Transfer::CappedSendWithADrop: {
        // One write that took 1.4 s: the device's bound stays at the cap of 2.56 s.
        device.SetRegister(599, 0);
        device.SetAnswerTimes({1400});
        ASSERT_EQ(SendModBusString(6, 1, 599, 1, QStringLiteral("Slow")), ModbusStatus::Good);
        device.SetAnswerTimes({20});
        G.LoopBackBeforeTransfer = false;
        for (int i = 0; i < 4; ++i) {
            Item(i, 100 + i);
            device.SetRegister(uint16_t(600 + i), 0);
        }
        device.SetFault(6, 601, Fault::Of(FaultKind::Silence).Once());
        gaps.Start();
        SendDeviceRecipe(&progress);
        gaps.Stop();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(device.Register(uint16_t(600 + i)), 100 + i) << i;
        EXPECT_EQ(Writes(), (std::vector<QByteArray>{Request(1, 6, 599, 1), Request(1, 6, 600, 100),
                                                     Request(1, 6, 601, 101), Request(1, 6, 601, 101),
                                                     Request(1, 6, 602, 102), Request(1, 6, 603, 103)}));
        break;
    }
    case Transfer::DetectionTry:
        device.SetFaultForAll(Fault::Of(FaultKind::Silence));
        // The wizard's Cancel, taken as soon as the window's events run after the first label.
        progress.onCommsSettings = [&](const QString&) {
            QTimer::singleShot(0, [] { G.AutoDetectAddress = 300; });
        };
        gaps.Start();
        CommsAutoDetect(&progress);
        gaps.Stop();
        // The Cancel pressed during the first try's wait for its echo ends the detection there.
        EXPECT_EQ(progress.commsSettingsTexts.size(), qsizetype(1))
            << progress.commsSettingsTexts.join('\n').toStdString();
        break;
    }
    EXPECT_LT(gaps.LargestMs(), kGapBoundMs);
}

INSTANTIATE_TEST_SUITE_P(Transfers, LiveWaits,
                         ::testing::Values(LiveCase{"SlowReadWithADrop", Transfer::SlowReadWithADrop},
                                           LiveCase{"SilentRead", Transfer::SilentRead},
                                           LiveCase{"CappedSendWithADrop", Transfer::CappedSendWithADrop},
                                           LiveCase{"DetectionTry", Transfer::DetectionTry}),
                         [](const ::testing::TestParamInfo<LiveCase>& info) { return info.param.name; });

} // namespace
