#pragma once
// Installs the main window's views (the program and the window tests call it at start).

void InstallViews();
