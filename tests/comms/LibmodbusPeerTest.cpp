// The program's Modbus master against an independent server: libmodbus's RTU server on a
// pseudo-terminal, answering through its own request handling and register map.
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modsendModBusStringn.h"
#include "platform/AppFolder.h"
#include "platform/CommControl.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/RulesFixture.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <mutex>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// libmodbus's server on the master end of a pty; the program opens the slave end as COMn.
class LibmodbusServer {
public:
    static constexpr int Slave = 17;
    static constexpr int Start = 100; // every table maps addresses 100..109

    LibmodbusServer() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        char name[128] = {};
        ::ptsname_r(m_master, name, sizeof name);
        m_slavePath = QString::fromLocal8Bit(name);
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC); // keeps the line up between opens
        termios t{};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);

        m_ctx = modbus_new_rtu("/dev/null", 19200, 'N', 8, 1); // the device name is never opened
        m_map = modbus_mapping_new_start_address(Start, 10, Start, 10, Start, 10, 0, 0);
        if (!m_ctx || !m_map) throw std::runtime_error("libmodbus context");
        modbus_set_slave(m_ctx, Slave);
        modbus_set_socket(m_ctx, m_master);
        modbus_set_indication_timeout(m_ctx, 0, 100000);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LibmodbusServer() {
        m_stop = true;
        m_thread.join();
        modbus_mapping_free(m_map);
        modbus_free(m_ctx); // does not close the socket
        ::close(m_slave);
        ::close(m_master);
    }

    void LinkAsPort(int n) const {
        const QString link = AppFolder::Path() + QStringLiteral("/ports/COM%1").arg(n);
        QFile::remove(link);
        QFile::link(m_slavePath, link);
    }
    // Access to the map, kept apart from the server's replies.
    template <class F> auto WithMap(F f) {
        std::lock_guard lock(m_mutex);
        return f(*m_map);
    }

private:
    void Serve() {
        uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!m_stop) {
            const int n = modbus_receive(m_ctx, query);
            if (n > 0) {
                // At once, as a server on a pseudo-terminal does: a line without wire time.
                std::lock_guard lock(m_mutex);
                modbus_reply(m_ctx, query, n, m_map);
            }
        }
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_map = nullptr;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class LibmodbusPeer : public CommsLine {
protected:
    LibmodbusPeer() {
        server.LinkAsPort(1);
        G.DeviceAddress = LibmodbusServer::Slave;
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
        return SendModBusString(function, LibmodbusServer::Slave, address, value, QString::fromLatin1(id));
    }

    LibmodbusServer server;
    RulesFixture d;
};

} // namespace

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
