#pragma once
// The help viewers the program started during the current test. The window tests' main puts a
// recorder in place of starting a process: each start is recorded here (the test main empties the
// list before every test) and its topic shown in this process's help window, as the viewer would.

#include <QString>
#include <QStringList>
#include <vector>

struct HelpStart {
    QString program;
    QStringList arguments;
};

inline std::vector<HelpStart>& HelpStarts() {
    static std::vector<HelpStart> starts;
    return starts;
}
