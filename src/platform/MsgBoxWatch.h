#pragma once
// What a test sees of the program at the moment a message box asks, before the installed
// DialogResponder answers it.

#include "platform/MsgBox.h"

#include <functional>

using MsgBoxWatch = std::function<void(const DialogRecord& box)>;
// Installs the watch (an empty one removes it) and returns the one it replaces.
MsgBoxWatch SetMsgBoxWatch(MsgBoxWatch watch);
