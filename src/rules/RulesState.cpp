/*
 * Defines the single RuleState and resets it with the globals.
 */
#include "rules/RulesState.h"

#include "state/Globals.h"

RulesState RuleState;

namespace {
const ResetWithGlobals reset([] { RuleState = RulesState{}; });
} // namespace
