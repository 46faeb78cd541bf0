// The program's Modbus master against an independent server: libmodbus's RTU server on a
// pseudo-terminal, answering through its own request handling and register map.
#include "comms/CountTexts.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modReadRecipe.h"
#include "comms/modsendModBusStringn.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FakeProgress.h"
#include "support/LibmodbusServer.h"
#include "support/RulesFixture.h"

#include <QTextDocument>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kSlave = 17;

class LibmodbusPeer : public CommsLine {
protected:
    LibmodbusPeer() {
        server.LinkAsPort(1);
        G.DeviceAddress = kSlave;
        server.WithMap([](modbus_mapping_t& m) {
            m.tab_registers[0] = 0x1234; // 100
            m.tab_registers[1] = 0xFFF6; // 101: -10
            m.tab_input_bits[2] = 1;     // 102
            return 0;
        });
        for (const char* id : {"Setpoint1", "Offset", "Input_State", "Trim"})
            d.Parameter(QString::fromLatin1(id));
    }
    double ValueOf(const char* id) {
        for (const clsRecipe& r : *Drivers().CurrentRecipe)
            if (r.BaseParameterID == QLatin1String(id)) return r.Value;
        return -99999;
    }
    ModbusStatus Send(int16_t function, int32_t address, int32_t value, const char* id) {
        return SendModBusString(function, kSlave, address, value, QString::fromLatin1(id));
    }

    // Every table maps addresses 100..109.
    LibmodbusServer server{kSlave, 19200, {100, 10, 100, 10, 100, 10, 0, 0}};
    RulesFixture d;
};

// A recipe of 16 parameters read from libmodbus's server as it ships: registers 1000..1015 hold
// 1..16.
class LibmodbusRecipe : public CommsLine {
protected:
    static constexpr int kCount = 16;
    LibmodbusRecipe() {
        AddCountLineTexts();
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        server.LinkAsPort(1);
        G.DeviceAddress = kSlave;
        G.LoopBackBeforeTransfer = false; // the server answers no loop-back
        server.WithMap([](modbus_mapping_t& m) {
            for (int i = 0; i < kCount; ++i) m.tab_registers[i] = uint16_t(i + 1);
            return 0;
        });
        for (int i = 0; i < kCount; ++i)
            d.Parameter(QStringLiteral("Parameter%1").arg(i)).ParameterAddress = 1000 + i;
    }
    // Reads the recipe; the parameters that hold another value than their own register's.
    std::vector<std::string> ReadAndCompare() {
        for (clsRecipe& item : *Drivers().CurrentRecipe) item.Value = 0;
        DiagnosticsLog()->clear();
        FakeProgress progress; // the wizard's label, where the read writes its count line
        ReadDeviceRecipe(&progress);
        std::vector<std::string> wrong;
        for (const clsRecipe& item : *Drivers().CurrentRecipe)
            if (item.Value != item.ParameterAddress - 999)
                wrong.push_back(
                    (item.BaseParameterID + QStringLiteral(" holds %1").arg(item.Value)).toStdString());
        return wrong;
    }

    LibmodbusServer server{kSlave, 19200, {0, 0, 0, 0, 1000, kCount, 0, 0}};
    RulesFixture d;
};

} // namespace

// The server drops one read request (at the start, in the middle, at the end of the recipe), as
// noise on the line would make it: every parameter is read with its own register's value and
// counted so, in that read and in the next one begun at once while answers may still be owed; the
// server is never sent a frame it refuses (a loop-back, which it takes for a broken frame).
TEST_F(LibmodbusRecipe, ADroppedRequestCostsNoParameterAndNoFrameTheServerRefuses) {
    for (const int dropped : {0, 7, 15}) {
        SCOPED_TRACE(dropped);
        server.DropNextRead(1000 + dropped);
        for (const char* read : {"the read with the dropped request", "the read after it"}) {
            SCOPED_TRACE(read);
            EXPECT_EQ(ReadAndCompare(), std::vector<std::string>{});
            const std::vector<LogLine> lines = LogLines();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
                return l == LogLine{QStringLiteral("Parameters Read : 16   Failed : 0"), LogColour::Blue};
            }));
        }
    }
    EXPECT_EQ(server.Refused(), 0);
}

TEST_F(LibmodbusPeer, ReadsWritesAndExceptionsAgainstLibmodbus) {
    // Reads with functions 3 and 2, a negative register among them.
    EXPECT_EQ(Send(3, 100, 1, "Setpoint1"), ModbusStatus::Good);
    EXPECT_EQ(ValueOf("Setpoint1"), 4660);
    EXPECT_EQ(Send(3, 101, 1, "Offset"), ModbusStatus::Good);
    EXPECT_EQ(ValueOf("Offset"), -10);
    EXPECT_EQ(Send(2, 102, 1, "Input_State"), ModbusStatus::Good);
    EXPECT_EQ(ValueOf("Input_State"), 1);

    // Writes with functions 6 (a negative value) and 5, read back through the server's map and
    // through the program.
    EXPECT_EQ(Send(6, 103, -5, "dummy"), ModbusStatus::Good);
    EXPECT_EQ(server.WithMap([](modbus_mapping_t& m) { return m.tab_registers[3]; }), 0xFFFB);
    EXPECT_EQ(Send(3, 103, 1, "Trim"), ModbusStatus::Good);
    EXPECT_EQ(ValueOf("Trim"), -5);
    EXPECT_EQ(Send(5, 104, 65280, "dummy"), ModbusStatus::Good);
    EXPECT_EQ(server.WithMap([](modbus_mapping_t& m) { return m.tab_bits[4]; }), 1);
    EXPECT_EQ(Send(5, 104, 0, "dummy"), ModbusStatus::Good);
    EXPECT_EQ(server.WithMap([](modbus_mapping_t& m) { return m.tab_bits[4]; }), 0);

    // A register the server does not map: exception 2, nothing stored.
    DiagnosticsLog()->clear();
    EXPECT_EQ(Send(3, 500, 1, "Setpoint1"), ModbusStatus::Exception);
    EXPECT_EQ(ValueOf("Setpoint1"), 4660);
    const std::vector<LogLine> lines = LogLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], (LogLine{QStringLiteral("Illegal Data Address"), LogColour::Red}));
    EXPECT_EQ(lines[3].Text, QStringLiteral("<time>     Received:      ") +
                                 FramePieces(WithCrc(QByteArray::fromHex("118302"))));
    EXPECT_FALSE(G.CommErrorFlag);
}

TEST_F(LibmodbusPeer, LoopBackGetsNoEchoFromAServerWithoutTheDiagnosticsFunction) {
    // libmodbus's server does not take function 8 apart: it drops the request as a broken frame
    // and never answers, so the loop-back test finds no device.
    EXPECT_FALSE(LoopBack());
    // The server still answers what it knows.
    EXPECT_EQ(Send(3, 100, 1, "Setpoint1"), ModbusStatus::Good);
}
