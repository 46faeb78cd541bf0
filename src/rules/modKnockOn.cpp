#include "rules/modKnockOn.h"

bool CompareValues(int32_t a, const QString& Operator, int32_t b) {
    if (Operator == QLatin1String("NULL")) return true;
    if (Operator == QLatin1String("=")) return a == b;
    if (Operator == QLatin1String("<")) return a < b;
    if (Operator == QLatin1String(">")) return a > b;
    if (Operator == QLatin1String("!=")) return a != b;
    return false;
}
