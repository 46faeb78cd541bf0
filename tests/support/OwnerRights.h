#pragma once
// Meets permissions as a folder's owner does, root included: for the life of the object the calling
// thread goes without the capabilities that let root pass over read, write and search rights
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH). A user without them is left as is.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class OwnerRightsOnly {
public:
    OwnerRightsOnly() {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        __user_cap_header_struct header = m_header;
        m_lowered = ::syscall(SYS_capset, &header, lowered) == 0;
    }
    ~OwnerRightsOnly() {
        if (m_lowered) ::syscall(SYS_capset, &m_header, m_saved);
    }
    OwnerRightsOnly(const OwnerRightsOnly&) = delete;
    OwnerRightsOnly& operator=(const OwnerRightsOnly&) = delete;

    // Whether the capabilities could be taken away (or were never there).
    bool Done() const { return m_lowered; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};
