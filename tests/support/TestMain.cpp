// Test main: the application on the offscreen platform, and a clean program state before
// every test (globals, number locale, an empty diagnostics log).
#include "app/Globals.h"
#include "app/modNumbers.h"
#include "comms/modFile.h"
#include "platform/EndProgram.h"

#include <QApplication>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {
class ResetState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        Globals::Reset();
        Numbers::ResetLocale();
        DiagnosticsLog()->clear();
    }
};
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parvane"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetState);
    // A window that would end the program fails the test instead of ending the run; tests of
    // the ending install their own handler.
    SetEndProgramHandler([] { ADD_FAILURE() << "the program would end here"; });
    return RUN_ALL_TESTS();
}
