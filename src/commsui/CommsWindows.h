#pragma once
// The communication windows behind the engines' seams, installed once at start (main, and the
// window tests' main): the option-type prompt frmAutoOption asks the option-type check's
// question, and the message tool frmMT takes the port name and settings of every Modbus
// exchange into txt(0) and txt(1) (which loads it, hidden). Registers the folder's windows by
// name with the window kit (RegisterWindow): add yours here.

void InstallCommsWindows();
