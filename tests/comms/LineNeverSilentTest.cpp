// A line that never falls silent for 3.5 characters before a frame (another device or noise
// sending on it): every frame writer waits for that silence at most the documented read, the
// window's events running, and writes nothing into the noise; the transfer fails with the reason
// in the log and in what reports it, and the rest of it opens the port no more. A line that falls
// silent within that time gets its frame, after the silence.
#include "comms/CountTexts.h"
#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/modAutoDetect.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modReadRecipe.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/EventGaps.h"
#include "support/FakeProgress.h"
#include "support/KeyTexts.h"
#include "support/NoisyLine.h"
#include "support/RulesFixture.h"

#include <QTextDocument>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Far below the 2.56 s that the wait holds a line that never falls silent, and far above what a
// busy machine adds to a 10 ms tick.
constexpr double kGapBoundMs = 1000;

class LineNeverSilent : public CommsLine {
protected:
    LineNeverSilent() {
        AddKeyTexts({"PV427", "PV429", "PV430", "RR20", "RR21"});
        AddTableTexts({"PV428"});
        AddCountLineTexts();
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        G.CommParity = QStringLiteral("N");
        G.LoopBackBeforeTransfer = false;
        device.SetFrameGapKept(true);
        m_previousOpen = SetOpenWatch([this](const QString& path) {
            ++opens;
            if (m_previousOpen) m_previousOpen(path);
        });
    }
    ~LineNeverSilent() override { SetOpenWatch(m_previousOpen); }

    void UseLine(const QString& settings) {
        Control()->SetSettings(settings);
        G.CommBaudRate = ParseLineSettings(settings)->BaudRate;
    }
    clsRecipe& Item(int i) {
        clsRecipe& item = d.Parameter(QStringLiteral("P%1").arg(i), 7);
        item.ParameterAddress = 200 + i;
        device.SetRegister(uint16_t(200 + i), uint16_t(1000 + i));
        return item;
    }
    bool LogHas(const QString& text) { return DiagnosticsLog()->toPlainText().contains(text); }

    RulesFixture d;
    FakeProgress progress;
    int opens = 0; // the program's opens of the port

private:
    OpenWatch m_previousOpen;
};

struct Noise {
    const char* name;
    const char* line;
    microseconds every;
    int bytesEach;
};

// A recipe read of three parameters: the first request waits the documented read for a silence
// that never comes and is not sent; the other two are refused without opening the port. The log
// has a "Not sent:" line with the reason for each request and one red line that says why, the
// reports name the cause, and the window's events ran all along. At 19200 baud 3.5 characters are
// shorter than 2 ms, so the line there carries a byte every millisecond; and one line there brings
// four bytes a millisecond, which fill the terminal's input of 4 KB within a second unless the wait
// takes them in (a full buffer looks like a silent line).
TEST_F(LineNeverSilent, ARecipeReadWritesNothingIntoTheNoiseAndSaysWhyOnce) {
    const Noise cases[] = {
        {"1200 baud, a byte every 2 ms", "1200,N,8,1", microseconds(2000), 1},
        {"19200 baud, a byte every 1 ms", "19200,E,8,1", microseconds(1000), 1},
        {"19200 baud, 4 bytes every 1 ms", "19200,N,8,1", microseconds(1000), 4},
    };
    std::vector<clsRecipe*> items;
    for (int i = 0; i < 3; ++i) items.push_back(&Item(i));
    for (const Noise& c : cases) {
        SCOPED_TRACE(c.name);
        UseLine(QString::fromLatin1(c.line));
        DiagnosticsLog()->clear();
        device.ClearFrames();
        progress.statusTexts.clear();
        opens = 0;
        EventGaps gaps;
        {
            NoisyLine noise(device, c.every, c.bytesEach);
            gaps.Start();
            ReadDeviceRecipe(&progress);
            gaps.Stop();
        }

        EXPECT_LT(gaps.LargestMs(), kGapBoundMs);
        EXPECT_TRUE(device.Frames().empty());
        EXPECT_EQ(opens, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(items[size_t(i)]->Value, 7) << i;
            EXPECT_TRUE(LogHas(QStringLiteral("Not sent: ") +
                               FramePieces(Request(1, 3, uint16_t(200 + i), 1)) +
                               QStringLiteral(" (another device or noise is sending on the line)")))
                << i;
        }
        EXPECT_FALSE(LogHas(QStringLiteral("Sent:             ")));
        EXPECT_EQ(RedLines(), (std::vector<LogLine>{{"[PV427]", LogColour::Red},
                                                    {"Parameter Not Read : P0", LogColour::Red},
                                                    {"Parameter Not Read : P1", LogColour::Red},
                                                    {"Parameter Not Read : P2", LogColour::Red},
                                                    {"Parameters Read : 0   Failed : 3", LogColour::Red}}));
        EXPECT_EQ(progress.LastStatus(), QStringLiteral("Parameters Read : 0   Failed : 3"));
        EXPECT_EQ(TransferFailureCause(), QStringLiteral("[PV429]"));
        EXPECT_EQ(TransferFailureCause(CauseWording::Brief), QStringLiteral("[PV430]"));
    }
}

// Every other writer of frames takes the same bounded wait: the loop-back test, automatic
// detection (which ends at its first try and shows the cause), the check that shows the line in
// step, and the serial control's output (the hidden test forms, the character protocol). None
// writes into the noise, the window's events run, and the transfer's cause is the noise.
TEST_F(LineNeverSilent, EveryFrameWriterWaitsBoundedAndWritesNothing) {
    UseLine(QStringLiteral("1200,N,8,1"));
    const struct {
        const char* name;
        std::function<void()> write;
    } writers[] = {
        {"the loop-back test", [] { EXPECT_EQ(LoopBackTest(), LoopBackResult::NoEcho); }},
        {"automatic detection",
         [&] {
             CommsAutoDetect(&progress);
             ASSERT_FALSE(progress.commsSettingsTexts.isEmpty());
             EXPECT_EQ(progress.commsSettingsTexts.back(), QStringLiteral("[PV429]"));
             EXPECT_EQ(progress.commsSettingsTexts.size(),
                       qsizetype(2)); // its first try's label, then the cause
         }},
        {"the serial control",
         [] {
             DeviceTransfer transfer;
             Control()->SetPortOpen(true);
             EXPECT_FALSE(Control()->Output(QString::fromLatin1(Request(1, 3, 200, 1))));
             Control()->SetPortOpen(false);
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        ResetPortLayer();
        device.ClearFrames();
        progress.commsSettingsTexts.clear();
        EventGaps gaps;
        {
            NoisyLine noise(device, microseconds(2000));
            gaps.Start();
            w.write();
            gaps.Stop();
        }
        EXPECT_LT(gaps.LargestMs(), kGapBoundMs);
        EXPECT_TRUE(device.Frames().empty());
        EXPECT_EQ(TransferFailureCause(), QStringLiteral("[PV429]"));
        UseLine(QStringLiteral("1200,N,8,1"));
    }
}

// The line falls silent 300 ms after the frame was due: the frame goes out once the line has been
// silent for 3.5 characters after the last byte, and the device (which ignores a frame begun sooner)
// takes it. A whole exchange after 100 ms of noise gets its reply (what came before the request is
// kept for the read, as ever: the first reply it spoils is asked again).
TEST_F(LineNeverSilent, ALineThatFallsSilentWithinTheWaitGetsItsFrame) {
    clsRecipe& item = Item(0);
    for (const char* line : {"1200,N,8,1", "19200,E,8,1"}) {
        SCOPED_TRACE(line);
        UseLine(QString::fromLatin1(line));
        ResetPortLayer();
        device.ClearFrames();
        {
            ASSERT_TRUE(OpenPort(QStringLiteral("Com1:"), QString::fromLatin1(line)));
            NoisyLine noise(device, microseconds(1000), 1, milliseconds(300));
            EXPECT_TRUE(SendPortString(QStringLiteral("010300C80001")).WholeFrame());
            ClosePort();
            ASSERT_TRUE(device.WaitForFrames(1));
            EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Request(1, 3, 200, 1)});
            EXPECT_TRUE(device.IgnoredFrames().empty());
            ASSERT_FALSE(device.FrameWriteTimes().empty());
            EXPECT_GE(device.FrameWriteTimes().front(), noise.Ended());
        }
        item.Value = 7;
        {
            NoisyLine noise(device, microseconds(1000), 1, milliseconds(100));
            EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("P0")), ModbusStatus::Good);
        }
        EXPECT_EQ(item.Value, 1000);
        EXPECT_TRUE(device.IgnoredFrames().empty());
        EXPECT_EQ(TransferFailureCause(), QString());
    }
}

} // namespace
