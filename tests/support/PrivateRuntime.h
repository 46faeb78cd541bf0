#pragma once
// An environment variable set for a test's time, and a runtime folder of the test's own.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Sets an environment variable for the test's time and gives the old value back.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvironmentValue() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A runtime folder of the test's own (mode 0700), so that no other test's help viewer, none of
// a test program running beside this one, and no viewer of the user's answers at the socket.
struct PrivateRuntime {
    QTemporaryDir folder;
    EnvironmentValue runtime{"XDG_RUNTIME_DIR", folder.path()};
};
