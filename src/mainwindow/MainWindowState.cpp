/*
 * Defines MainState; a reset hook returns it to default-built values.
 */
#include "mainwindow/MainWindowState.h"

#include "state/Globals.h"

MainWindowState MainState;

namespace {
const ResetWithGlobals reset([] { MainState = MainWindowState{}; });
} // namespace
