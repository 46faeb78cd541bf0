#pragma once
// What the main window keeps beside itself, so that it outlives the window's release. One
// instance, MainState; Globals::Reset() puts it back to its start values.

struct MainWindowState {
    // Set when an expert-tree category is renamed: the close offers to save the categories.
    bool CategoriesEdited = false;
    // Set by File New while it closes the window: the close does not ask to end the program and
    // ends in the selection dialog.
    bool ReturnToSelect = false;
};

extern MainWindowState MainState;
