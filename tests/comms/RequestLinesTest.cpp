// The log's request lines in a recipe send whose device goes away in the middle: a "Sent:" line for
// each frame the device got and none for a frame never written, which has a "Not sent:" line of its
// own with the reason.
#include "comms/CountTexts.h"
#include "comms/modFile.h"
#include "comms/modSendRecipe.h"
#include "comms/modsendModBusStringn.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FakeProgress.h"
#include "support/FramesSeen.h"
#include "support/KeyTexts.h"
#include "support/RulesFixture.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DeviceGoneMidSend : public CommsLine, public ::testing::WithParamInterface<bool> {
protected:
    DeviceGoneMidSend() {
        AddKeyTexts({"SR3", "SR5", "PV421"});
        AddCountLineTexts();
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        G.CommParity = QStringLiteral("N");
    }
    RulesFixture d;
    FakeProgress progress;
};

INSTANTIATE_TEST_SUITE_P(WhileOpenOrBetweenWrites, DeviceGoneMidSend, ::testing::Bool(),
                         [](const auto& info) {
                             return info.param ? "HungUpWhileOpen" : "GoneBetweenWrites";
                         });

} // namespace

TEST_P(DeviceGoneMidSend, OnlyFramesWrittenHaveASentLineAndEachRefusedOneSaysWhy) {
    const bool whileOpen = GetParam();
    constexpr int kCount = 6;
    constexpr int kWrittenBefore = 3; // writes the device answered before it went
    std::vector<QByteArray> writes;
    for (int i = 0; i < kCount; ++i) {
        clsRecipe& item = d.Parameter(QStringLiteral("P%1").arg(i), 10 + i);
        item.ParameterAddress = 300 + i;
        device.SetRegister(uint16_t(300 + i), 0);
        writes.push_back(Request(1, 6, uint16_t(300 + i), uint16_t(10 + i)));
    }
    // Never answered: the program is still waiting for it when the device goes.
    if (whileOpen)
        device.SetFault(300 + kWrittenBefore, TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    bool gone = false;
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        if (gone || Writes().size() != size_t(kWrittenBefore)) return;
        gone = true;
        if (!whileOpen) {
            device.Unplug();
            return;
        }
        WhenFramesSeen(device, device.Frames().size() + 1, [&] { device.Unplug(); });
    });
    SendDeviceRecipe(&progress);
    SetExchangeListener(previous);

    const size_t got = kWrittenBefore + (whileOpen ? 1 : 0);
    ASSERT_EQ(Writes(), std::vector<QByteArray>(writes.begin(), writes.begin() + qsizetype(got)));
    const auto sent = [](const QByteArray& frame) {
        return LogLine{QStringLiteral("<time>     Sent:             ") + FramePieces(frame),
                       LogColour::Black};
    };
    const auto notSent = [](const QByteArray& frame) {
        return LogLine{QStringLiteral("<time>     Not sent: ") + FramePieces(frame) +
                           QStringLiteral(" (the device went away)"),
                       LogColour::Black};
    };
    // The device's answers to the writes before it went; the unanswered write, sent, then its
    // second attempt refused; each write after it refused once.
    std::vector<LogLine> expected;
    for (int i = 0; i < kCount; ++i) {
        if (size_t(i) < got) expected.push_back(sent(writes[size_t(i)]));
        if (size_t(i) >= kWrittenBefore) expected.push_back(notSent(writes[size_t(i)]));
    }
    std::vector<LogLine> requestLines = LogLines();
    std::erase_if(requestLines, [](const LogLine& l) {
        return !l.Text.startsWith(QLatin1String("<time>     Sent:")) &&
               !l.Text.startsWith(QLatin1String("<time>     Not sent:"));
    });
    EXPECT_EQ(requestLines, expected);
    EXPECT_EQ(progress.LastStatus(), QStringLiteral("Parameters Sent : %1   Failed : %2")
                                         .arg(kWrittenBefore)
                                         .arg(kCount - kWrittenBefore));
}
