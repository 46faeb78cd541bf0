// libmodbus's RTU server as it ships (modbus_receive and modbus_reply, no loop-back of its own) on
// the master end of a pseudo-terminal, answering at once; the program opens the slave end as COMn.
#pragma once

#include <QString>
#include <atomic>
#include <modbus/modbus.h>
#include <mutex>
#include <thread>

class LibmodbusServer {
public:
    // Where each table of the map starts and how many items it holds.
    struct Map {
        int BitsStart = 0, Bits = 0;
        int InputBitsStart = 0, InputBits = 0;
        int RegistersStart = 0, Registers = 0;
        int InputRegistersStart = 0, InputRegisters = 0;
    };

    LibmodbusServer(int slave, int baud, const Map& map);
    ~LibmodbusServer();
    LibmodbusServer(const LibmodbusServer&) = delete;
    LibmodbusServer& operator=(const LibmodbusServer&) = delete;

    // The program's port COMn, a link to the slave end in the application folder's ports.
    void LinkAsPort(int n) const;
    // Access to the map, kept apart from the server's replies.
    template <class F> auto WithMap(F f) {
        std::lock_guard lock(m_mutex);
        return f(*m_map);
    }
    // The next read (function 3) of the register gets no reply.
    void DropNextRead(int address) { m_drop = address; }
    // The frames the server refused (a loop-back, which it takes for a short frame with a bad CRC,
    // and what that garbles).
    int Refused() const { return m_refused; }

private:
    void Serve();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_map = nullptr;
    std::mutex m_mutex;
    std::atomic<int> m_drop{-1};
    std::atomic<int> m_refused{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
