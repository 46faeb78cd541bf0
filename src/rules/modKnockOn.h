#pragma once
// The knock-on rules' comparison of two whole numbers by a rule operator, which the knock-on
// rules and the linked relations use to test their conditions.

#include <QString>
#include <cstdint>

// Compares a with b by the operator, matched exactly (letter case counting, no blanks):
//   "NULL"  always true
//   "="     a equals b
//   "<"     a is less than b
//   ">"     a is greater than b
//   "!="    a differs from b
// Any other text ("null", "<>", ">=", "==", " =", the empty text, ...) never holds.
bool CompareValues(int32_t a, const QString& Operator, int32_t b);
