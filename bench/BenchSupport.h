#pragma once
// Small helpers the benchmarks share.

#include <cstdint>

// Makes the application object (QtSql needs one to load its driver; the communication engine's
// hidden windows need a widget application), once per run.
void EnsureCoreApplication();

// The process's peak resident memory so far in KiB (VmHWM), 0 when unknown.
int64_t PeakResidentKiB();
