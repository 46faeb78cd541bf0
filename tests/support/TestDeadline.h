#pragma once
// How long a test may wait for something outside its own code to happen: a helper process to
// start and answer, a device thread to see a frame, a transfer to end. ctest gives each test
// 300 s (tests/CMakeLists.txt); a wait may use what is left of that, less a margin, so that on a
// machine busy with other work a slow start still passes, and one that never comes fails the test
// with its reason before ctest ends it. The test main starts the clock anew for every test, so a
// one-process run (--gtest_shuffle) gives each test the same time.
//
// A wait bounded by this returns as soon as its condition holds: it costs nothing on a quiet
// machine.

#include <QDeadlineTimer>

namespace TestDeadline {

// The time a test has, from its start.
constexpr int kTestBudgetMs = 270000;

// Starts the clock for the test that starts now.
void Restart();
// The deadline of the running test.
QDeadlineTimer Deadline();
// Milliseconds left before it, at least 1.
int MsLeft();

} // namespace TestDeadline
