#pragma once
// The program-wide instance counter from which records take their ClassDebugID.

#include <cstdint>

// Adds 1 to the counter and returns the new value: 1 for the first record made in a run.
// The counter is never reset; once it reaches 2147483647 it stays there (it does not wrap).
int32_t GetNextClassDebugID();

// A record's instance number: taken from GetNextClassDebugID when the record is made, and
// read-only afterwards. A copy of a record is a new record and takes a new number; assigning
// one record to another keeps the target's number.
class ClassDebugNumber {
public:
    ClassDebugNumber() : m_value(GetNextClassDebugID()) {}
    ClassDebugNumber(const ClassDebugNumber&) : m_value(GetNextClassDebugID()) {}
    ClassDebugNumber& operator=(const ClassDebugNumber&) { return *this; }
    operator int32_t() const { return m_value; }

private:
    int32_t m_value;
};
