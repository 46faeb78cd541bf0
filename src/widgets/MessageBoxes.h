#pragma once
// The real message and input boxes (QMessageBox, QInputDialog) behind MsgBox and InputBox of
// platform/MsgBox.h. The program installs them at start; while a DialogResponder is installed it
// answers instead and no box opens.

void InstallMessageBoxes();
