#include "app/Globals.h"

Globals G;

void Globals::Reset() {
    G = Globals{};
}
