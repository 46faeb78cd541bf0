#pragma once
// Small helpers the benchmarks share.

#include <cstdint>

// Makes the application object once per run: the QtSql driver needs one, and the documents of
// the diagnostics log and the port owner a QGuiApplication (on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise). The benchmarks link the engines only, no window.
void EnsureApplication();

// The process's peak resident memory so far in KiB (VmHWM), 0 when unknown.
int64_t PeakResidentKiB();
