#pragma once
// The rules engine's own state between calls. One instance, RuleState; Globals::Reset() puts it
// back to its start values.

#include <cstdint>

struct RulesState {
    //  InputRangeChanged: set by the value edit when the input range is edited; the next
    //    completed recalculation gives the range-unit parameters the range's units and clears it.
    //  ParamIDIndex: the position getParamID leaves (1-based row of DAT_BaseParameterRows, or
    //    the row count + 1 when no row matched); read right after the call.
    //  ParamFound: getParamValue's found-flag, 0 on entry and 1 once a recipe item matched.
    //  LinearParamIndex: the position (0..25) that selects the identifier getLinearParamName gives.
    bool InputRangeChanged = false;
    int16_t ParamIDIndex = 0;
    int16_t ParamFound = 0;
    int16_t LinearParamIndex = 0;
};

extern RulesState RuleState;
