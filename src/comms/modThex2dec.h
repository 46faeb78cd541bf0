#pragma once
// Bytes received on the line as hex text.

#include <QString>
#include <cstdint>

// Two upper-case hex digits for each of the first count bytes, high digit first; empty for 0.
QString BytesToHexString(const uint8_t* bytes, int32_t count);
