#pragma once
// Small helpers the benchmarks share.

#include <cstdint>

// Makes the QCoreApplication that QtSql needs to load its driver, once per run.
void EnsureCoreApplication();

// The process's peak resident memory so far in KiB (VmHWM), 0 when unknown.
int64_t PeakResidentKiB();
