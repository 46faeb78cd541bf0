/*
 * Defines AppConfig; the ResetWithGlobals object holds a lambda that assigns default values back.
 */
#include "app/AppSettings.h"

#include "state/Globals.h"

AppSettings AppConfig;

namespace {
const ResetWithGlobals reset([] { AppConfig = AppSettings{}; });
} // namespace
