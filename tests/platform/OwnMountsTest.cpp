// The child that runs a mount test in a namespace of its own: however it ends, the test that
// started it gets that result, with how it ended.
#include "support/OwnMounts.h"
#include "support/SharedFixtures.h"

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// How the child is to end, passed to it in its environment.
constexpr const char* kEnding = "PARVANE_TEST_CHILD_ENDING";

// Ends the child as its environment says.
void EndChild() {
    const QByteArray how = qgetenv(kEnding);
    if (how == "abort") {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        std::abort();
    }
    if (how == "exit") std::exit(3);
    if (how == "exit after passing") std::atexit([] { std::_Exit(3); });
    if (how == "fail") ADD_FAILURE() << "the check in the child failed";
    if (how == "skip") GTEST_SKIP() << "the child had nothing to test";
}

} // namespace

void PrintTo(Mounts where, std::ostream* out) {
    const char* names[] = {"Own", "ChildRan", "ChildSkipped", "Unavailable"};
    *out << names[int(where)];
}

TEST(OwnMounts, TheTestTakesHowItsChildEnded) {
    QString why;
    if (qEnvironmentVariableIsSet("PARVANE_OWN_MOUNTS")) {
        ASSERT_EQ(RunWithOwnMounts(&why), Mounts::Own);
        EndChild();
        return;
    }
    struct Case {
        const char* ending;
        Mounts result;
        const char* reported; // in the one failure reported, or in `why` for a skip; none: no failure
    };
    const Case cases[] = {
        {"pass", Mounts::ChildRan, nullptr},
        {"skip", Mounts::ChildSkipped, "the child had nothing to test"},
        {"fail", Mounts::ChildRan, "the check in the child failed"},
        {"abort", Mounts::ChildRan, "crashed (signal 6)"},
        {"exit", Mounts::ChildRan, "ended with exit status 3"},
        {"exit after passing", Mounts::ChildRan, "ended with exit status 3"},
    };
    struct Unset {
        ~Unset() { qunsetenv(kEnding); }
    } unset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        qputenv(kEnding, c.ending);
        why.clear();
        ::testing::TestPartResultArray failures;
        Mounts result;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            result = RunWithOwnMounts(&why);
        }
        // Only where the child that passes cannot run either does the machine lack namespaces.
        if (result == Mounts::Unavailable && &c == &cases[0]) {
            REQUIRE_ON_MACHINE(false, "a mount namespace of its own (unshare: root, or user namespaces)");
            return;
        }
        EXPECT_EQ(result, c.result);
        std::vector<std::string> reports;
        for (int i = 0; i < failures.size(); ++i) reports.push_back(failures.GetTestPartResult(i).message());
        if (c.result == Mounts::ChildSkipped || !c.reported) {
            EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
            if (c.reported) {
                EXPECT_TRUE(why.contains(c.reported)) << why.toStdString();
            }
            continue;
        }
        EXPECT_EQ(reports.size(), 1u) << ::testing::PrintToString(reports);
        for (const std::string& report : reports)
            EXPECT_NE(report.find(c.reported), std::string::npos) << report;
    }
}
