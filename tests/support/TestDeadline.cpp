/*
 * Keeps one deadline for the whole process, started at first use and reset by Restart; MsLeft
 * never reports less than 1.
 */
#include "support/TestDeadline.h"

#include <algorithm>

namespace {
QDeadlineTimer& Current() {
    static QDeadlineTimer deadline(TestDeadline::kTestBudgetMs);
    return deadline;
}
} // namespace

namespace TestDeadline {

void Restart() {
    Current().setRemainingTime(kTestBudgetMs);
}

QDeadlineTimer Deadline() {
    return Current();
}

int MsLeft() {
    return int(std::max<qint64>(1, Current().remainingTime()));
}

} // namespace TestDeadline
