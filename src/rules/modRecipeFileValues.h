#pragma once
// A recipe file's values against the loaded driver. The file reader (RecipeFile::Apply) keeps
// the driver's address, word flag, read-only flag, communication category and limits; what is
// left here needs the rules: the limits that the driver's knock-on rules give the values loaded,
// and the values the file gives outside them, which are not taken.

#include "model/clsRecipe.h"
#include "model/modRecipeFile.h"

#include <QString>
#include <cstdint>
#include <vector>

// A value of a recipe file that was not taken.
struct FileValueRefused {
    QString BaseParameterID;
    QString ParameterName;
    double FileValue = 0;
    int32_t MinValue = 0; // the limits it lay outside when it was refused
    int32_t MaxValue = 0;
    double KeptValue = 0; // the driver's value, which the parameter keeps
};

// Run right after RecipeFile::Apply; driver holds the recipe's records as the driver gave them,
// taken before Apply, in recipe order. Until nothing more changes:
//  1. every item gets the driver's limits, then the knock-on rules' limits for the values now
//     held (ReadRecipeChangeMaxMin), as after a read from the device;
//  2. an item read from the file whose value lies outside its limits (above MaxValue or below
//     MinValue) takes the driver's Value and ScreenText back, unless it holds the driver's value
//     already; so what every window shows of it is what a send writes.
// Then every other item read from the file shows its value (KeepShownTextsTrue).
// Returns the values refused, in recipe order.
std::vector<FileValueRefused> KeepFileValuesWithinLimits(const RecipeFile::Contents& contents,
                                                         const std::vector<clsRecipe>& driver);

// A recipe file's shown text is its value: for each item read from the file (contents, in recipe
// order) whose text does not stand for its value, the text is made from the value as a read from
// the device makes it. An option of the driver (a row of the parameter with that value) shows that
// option's text; a "TEXT" item (Engineering_units aside) shows the number with the decimals a read
// gives it, from the recipe's input range and decimal point position. A text that stands for the
// value already (the option's text, or a number equal to the value at those decimals) is kept as
// the file gives it, and so is the text of a value no rule shows (no option row for it).
void KeepShownTextsTrue(const RecipeFile::Contents& contents);

// The line of the recipe-file box for a refused value: "name (identifier) = value (min .. max)".
QString FileValueRefusedLine(const FileValueRefused& refused);
