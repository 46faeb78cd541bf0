#pragma once
// mbpoll (Debian's Modbus master) beside the engines' benchmarks: one run per register, on the
// simulated device's line, and the counters that set the two side by side.

#include <QElapsedTimer>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

bool MbpollInstalled();

// The time on the clock in milliseconds.
double Milliseconds(const QElapsedTimer& clock);

// Runs mbpoll once for each of count holding registers from firstRegister (PDU addresses) on
// port at baud (RTU, slave 1, no parity, 8 data bits, 1 stop bit, one poll, 1 s time-out): a read
// of the register, or, when values is given, a write of values[i] to register firstRegister + i.
// Gives the time of all runs in milliseconds; runs that did not end well count in failed.
double MbpollEachRegister(const QString& port, int32_t baud, int firstRegister, int count, int& failed,
                          const std::vector<int>* values = nullptr);

// The counters of an engine's run beside mbpoll's, each the mean of the iterations: <what>_ms,
// mbpoll_ms, their ratio, the goal (1.3 times mbpoll's time plus the engine's documented waits)
// and within_goal (1 when met); <what>_failed and mbpoll_failed as totals.
void ReportBesideMbpoll(benchmark::State& state, const char* what, double engineMs, double mbpollMs,
                        double documentedWaitsMs, int engineFailed, int mbpollFailed);
