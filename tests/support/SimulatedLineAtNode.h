#pragma once
// A simulated line (SimulatedLine) standing at a terminal node of the machine: a pseudo-terminal of
// its own, on which nothing is ever sent, whose slave's path is the line's path. The port layer's
// opens go to the installed system and reach the device model on the virtual clock; the event-driven
// serial control opens the machine's own nodes whatever is installed (it is how the program asks
// whether a port is there before a transfer), and finds a terminal at that path. Both see the
// pseudo-terminal's node, as both see one device's node on a real port, so that the node a transfer
// saw first is the one it sees at every later open.

#include "platform/SerialDevice.h"
#include "support/SimulatedLine.h"

#include <QFile>
#include <QString>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

// A pseudo-terminal held open for as long as it lives: its slave's path stands for a device.
class PseudoTerminalNode {
public:
    PseudoTerminalNode() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            throw std::runtime_error("no pseudo-terminal could be made");
        const char* slave = ::ptsname(m_master);
        if (!slave) throw std::runtime_error("the pseudo-terminal has no slave");
        m_path = QString::fromLocal8Bit(slave);
    }
    ~PseudoTerminalNode() {
        if (m_master >= 0) ::close(m_master);
    }
    PseudoTerminalNode(const PseudoTerminalNode&) = delete;
    PseudoTerminalNode& operator=(const PseudoTerminalNode&) = delete;

    const QString& Path() const { return m_path; }
    // The node at the slave's path, as the machine's system gives it for a handle open on it.
    std::optional<NodeIdentity> Node() const {
        struct stat st {};
        if (::stat(QFile::encodeName(m_path).constData(), &st) != 0) return std::nullopt;
        return NodeIdentity{st.st_dev, st.st_ino, st.st_rdev,
                            int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
    }

private:
    int m_master = -1;
    QString m_path;
};

// One pseudo-terminal held for the whole run: no other test's pseudo-terminal comes at its path, so
// that what the port layer keeps of that path (until when its line was last busy, on a virtual
// clock far from the machine's) never reaches a device on the machine's own clock.
inline const PseudoTerminalNode& RunLongPseudoTerminalNode() {
    static const PseudoTerminalNode node;
    return node;
}

class SimulatedLineAtNode : public SimulatedLine {
public:
    SimulatedLineAtNode(DeviceModel& device, const PseudoTerminalNode& node, Clock::time_point start)
        : SimulatedLine(device, node.Path(), start), m_node(node) {}

    std::optional<NodeIdentity> Node(int fd) override {
        if (!SimulatedLine::Node(fd)) return std::nullopt;
        return m_node.Node();
    }

private:
    const PseudoTerminalNode& m_node;
};
