/*
 * Runs a libmodbus RTU server on a pseudo-terminal. The constructor opens the master end and gives
 * its descriptor to a libmodbus context as the socket. It then starts a thread in Serve, which
 * receives and replies until the destructor sets m_stop and joins it. Replies and WithMap share
 * m_mutex over the register map.
 */
#include "support/LibmodbusServer.h"

#include "platform/AppFolder.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

LibmodbusServer::LibmodbusServer(int slave, int baud, const Map& map) {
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

    m_ctx = modbus_new_rtu("/dev/null", baud, 'N', 8, 1); // the device name is never opened
    m_map = modbus_mapping_new_start_address(unsigned(map.BitsStart), unsigned(map.Bits),
                                             unsigned(map.InputBitsStart), unsigned(map.InputBits),
                                             unsigned(map.RegistersStart), unsigned(map.Registers),
                                             unsigned(map.InputRegistersStart), unsigned(map.InputRegisters));
    if (!m_ctx || !m_map) throw std::runtime_error("libmodbus context");
    modbus_set_slave(m_ctx, slave);
    modbus_set_socket(m_ctx, m_master);
    // The 100 ms indication timeout makes modbus_receive return, so the loop sees m_stop within
    // that time.
    modbus_set_indication_timeout(m_ctx, 0, 100000);
    m_thread = std::thread([this] { Serve(); });
}

LibmodbusServer::~LibmodbusServer() {
    m_stop = true;
    // The thread must end before the context and map it uses are freed.
    m_thread.join();
    modbus_mapping_free(m_map);
    modbus_free(m_ctx); // does not close the socket
    ::close(m_slave);
    ::close(m_master);
}

void LibmodbusServer::LinkAsPort(int n) const {
    const QString link = AppFolder::Path() + QStringLiteral("/ports/COM%1").arg(n);
    QFile::remove(link);
    QFile::link(m_slavePath, link);
}

void LibmodbusServer::Serve() {
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!m_stop) {
        const int n = modbus_receive(m_ctx, query);
        if (n > 0) {
            // Bytes 2 and 3 of a request hold its starting address, high byte first. The
            // compare-exchange puts m_drop back to -1, so only one read is dropped.
            int drop = (query[2] << 8) | query[3];
            if (query[1] == 3 && m_drop.compare_exchange_strong(drop, -1)) continue;
            // At once, as a server on a pseudo-terminal does: a line without wire time.
            std::lock_guard lock(m_mutex);
            modbus_reply(m_ctx, query, n, m_map);
        } else if (n < 0 && errno != ETIMEDOUT) {
            ++m_refused;
        }
    }
}
