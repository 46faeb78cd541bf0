#pragma once
// The Configuration Wizards page of the main window: the summary grids flxConfiguration and
// FlxSetUp (the recipe's configuration and setup parameters), the driver's name, the wizard list
// lstWizards, and the device summary built from the two grids, saved as a text file (Save
// Summary) or shown in the recipe print window (Show Summary).
//
// The summaries pad the name cells of both grids in place (40 characters for the file, 45 for
// the shown text); the padding stays until the page is filled again.

#include <QByteArray>
#include <QString>

class CellGrid;
class frmMain;
struct clsRecipe;

// Installs the page: the main window's LoadViewWizards and the summary commands in every new
// main window.
void InstallWizardPage();

// Fills the page of the main window (LoadViewWizards): tab 0 of the summary, the driver's name,
// both grids, and the wizard list, to which it appends without emptying it first.
void FillWizardPage(frmMain& main);

// True when the parameter's MasterCategory holds the word, in any letter case and place.
bool InSummaryCategory(const clsRecipe& item, const QString& word);
// Column 3 of a summary grid: for display kind "TEXT" (any letter case, not trimmed) the screen
// text followed by a blank and the units, unless the trimmed units are exactly "NA"; for every
// other kind the screen text alone.
QString SummaryShownValue(const clsRecipe& item);

// Pads every name cell (column 2) below the header with trailing blanks to length characters;
// longer names stay as they are.
void PadSummaryNames(CellGrid& grid, int length);

// The title line: the text of "SUM2", the driver name, " : " and the time.
QString SummaryTitle(const QString& driverName, const QString& time);
// The saved summary (names padded to 40 in both grids), lines ended by CR LF.
QString SummaryFileText(CellGrid& configuration, CellGrid& setup, const QString& title);
// The shown summary (names padded to 45 in both grids), with the recipe comment, lines ended by
// CR LF.
QString ShownSummaryText(CellGrid& configuration, CellGrid& setup, const QString& title,
                         const QString& comment);

// The text in the Windows-1252 code page; a character it lacks becomes "?".
QByteArray ToWindows1252(const QString& text);
// Writes the summary text to path in that code page, whole or not at all, replacing a file
// there; false with the reason in *error.
bool WriteSummaryFile(const QString& path, const QString& text, QString* error = nullptr);
