#pragma once
// What the properties dialog keeps between its openings. One instance, PropertiesChoices;
// Globals::Reset() puts it back to its start values.

struct PropertiesState {
    // The properties dialog's echo choice; nothing reads it.
    bool CommEchoChoice = false;
};

extern PropertiesState PropertiesChoices;
