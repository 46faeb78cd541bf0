/*
 * Holds one reader function, which the selection dialog installs; while none is set,
 * SelectedDriverName gives an empty string.
 */
#include "state/SelectedDriver.h"

namespace {
std::function<QString()>& Reader() {
    static std::function<QString()> reader;
    return reader;
}
} // namespace

QString SelectedDriverName() {
    return Reader() ? Reader()() : QString();
}

void SetSelectedDriverReader(std::function<QString()> reader) {
    Reader() = std::move(reader);
}
