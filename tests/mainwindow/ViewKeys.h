/*
 * Provides the "[KEY]" language texts a main window with its expert view looks up, so tests can
 * build that window without a real language table, and teaches GoogleTest to print QString values
 * as quoted text in failure messages.
 */
#pragma once
// The language texts a main window with its expert view looks up, as "[KEY]" texts.

#include "support/KeyTexts.h"

#include <QString>
#include <ostream>

// Texts in test messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Registers every key text the main window and expert view look up; a test that shows frmMain
// calls this before frmMain::Instance().
inline void AddMainWindowKeyTexts() {
    AddKeyTexts({"ME1",    "ME36",   "ME11",   "ME21",  "ME26",  "ME2",    "ME4",    "ME5",    "ME6",
                 "ME7",    "COMM7",  "SE2",    "ME12",  "ME13",  "ME14",   "ME15",   "ME16",   "ME22",
                 "ME23",   "ME24",   "ME25",   "ME27",  "ME28",  "ME31",   "COMM4",  "MA1",    "COMM5",
                 "MA2",    "ME37",   "DV1",    "DV3",   "ML1",   "ML2",    "ML3",    "ML4",    "ML5",
                 "DV2",    "WZ1",    "WZ2",    "WZ3",   "WZ4",   "MP37",   "DS9",    "ME33",   "ME34",
                 "ME8",    "DG22",   "DS3",    "DS4",   "DS11",  "DS12",   "COMM8",  "EX1",    "EX2",
                 "SBAR5",  "SBAR6",  "SBAR7",  "SBAR8", "SBAR9", "SBAR12", "SBAR15", "SBAR16", "SBAR25",
                 "SBAR26", "HEAD11", "MA3",    "MA4",   "MA5",   "MA6",    "EXIT1",  "SEL1",   "ME35",
                 "MA8",    "SBAR18", "SBAR19", "MAIN5", "EXG1",  "EXG2",   "EXG4",   "EXG5",   "EXG6",
                 "EXG7",   "PV200",  "PV201",  "DD1",   "MP48",  "MP49",   "EXG9",   "EXG10",  "EXG11",
                 "EXG12"});
}
