#pragma once
// The expert view of the main window: the category tree trvExpert, the parameter grid
// MSFlexExpertData and its three in-place editors. The documented procedures are frmMain members
// (frmMainExpert.cpp); this header holds what they share and the rules they follow, as plain
// functions a test can call.

#include <QString>
#include <array>
#include <optional>

class QTreeWidgetItem;
struct clsRecipe;

// Installs the expert view: the main window's LoadViewExpert, trvExpert_Click and TreeViewSave,
// the connections of the view's controls in every new main window, and the caption setter of
// the valve-position rule over trvExpert.
void InstallExpertView();

// Nodes of trvExpert carry their key (a category's CategoryName, a parameter leaf's recipe
// position followed by its BaseParameterID) and their kind.
QString ExpertNodeKey(const QTreeWidgetItem* node);
bool IsParameterLeaf(const QTreeWidgetItem* node);
// The leaf key of the parameter at a 1-based recipe position.
QString ParameterLeafKey(int position, const QString& BaseParameterID);

// Widths in twips of the parameter grid's columns 0 to 7 for a grid W twips wide: with Show
// All off columns 0 to 2 fill W, with it on columns 0 to 3 do; the other columns are 2 twips.
std::array<int, 8> ExpertColumnWidths(double W, bool showAll);

// The shown text of a parameter (column 2): for a "TEXT" parameter (any letter case) whose
// trimmed units are not exactly "NA", the screen text, a blank and the units as stored;
// otherwise the screen text alone.
QString ExpertShownText(const clsRecipe& item);

// What the text editor does with a typed character code.
enum class ExpertKey { Accept, Discard, Refill };
// Enter refills the grid (and types nothing); "." only where a decimal may be typed and once;
// "-" once; otherwise only Backspace and the codes 44 to 57 (",", "-", ".", "/" and digits).
ExpertKey ExpertKeyFilter(int keyAscii, const QString& text, bool rangeHasDecimal, bool fixedDecimalEdit,
                          bool isTemperatureRange);

// The text the text editor hands to the rules engine: the trimmed text with a point turned into
// the user's decimal sign, when that reads as a plain number in the user's number format (no
// digit grouping); nothing for any other text.
std::optional<QString> ExpertCommitNumber(const QString& typed);
