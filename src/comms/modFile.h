#pragma once
// The diagnostics log and the log files. The log is a document owned outside the main window
// (the main window's rtbDiagnostics only shows it, through widgets/LogView.h), so engines
// write it without a window.
//
// Colours are numbers in the layout 0x00BBGGRR (low byte red); the log's colours are below.

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdint>

class QTextDocument;

namespace LogColour {
constexpr uint32_t Red = 0x0000FF;     // failures
constexpr uint32_t Blue = 0xCF0000;    // operation lines, received frames, separators
constexpr uint32_t Purple = 0xCC3299;  // one line per parameter of a recipe read or send
constexpr uint32_t Green = 0x099000;   // "Calibration Complete"
constexpr uint32_t Magenta = 0x990099; // the Modbus communication-error line
constexpr uint32_t Black = 0x000000;   // sent frames, device-status rows
} // namespace LogColour

// The diagnostics log. Created on first use; lives as long as the application.
QTextDocument* DiagnosticsLog();

// Appends text as a line of its own to the end of box (an empty box thus starts with an
// empty line; a text that starts with CR LF leaves an empty line before it). The last n
// characters, n being the length of the text without blanks at both ends, take the colour;
// the characters before them keep the colour of the box's last character. Runs no events.
void AddTextToBox(QTextDocument* box, const QString& text, uint32_t colour);
// Saves box to path whole or not at all: as plain text in UTF-8 when the name ends in ".txt"
// (any letter case), otherwise as RTF with its colours. False with the reason
// in *error when it fails. (The log's Save As dialog is SaveFileAs, widgets/LogView.h.)
bool SaveBoxToFile(QTextDocument* box, const QString& path, QString* error = nullptr);

// Writes text to path in UTF-8 (without a byte-order mark), replacing any file there. The file
// is written whole or not at all. True on success.
bool SaveTextFile(const QString& text, const QString& path);

// True when the folder exists (a path written with '\' or '/', with or without a closing
// separator).
bool DirExists(const QString& path);

// Time stamps of the log in the system's formats: the time of day with seconds, and the date
// (with its whole year) and time ("general date").
QString LogTime();
QString LogDateTime();
// The date of a log line in the locale's short form with its whole year ("16/12/2026" where the
// short form would give "16/12/26"): a log outlives the century's two digits, and every line of it
// shows the date alike.
QString LogDateText(const QDate& date, const QLocale& locale);

// The line that ends a recipe read or send, in the interface language: the text of key (what
// was done, "Parameters Read :"), the count done and the count failed, as in
// "Parameters Read : 3   Failed : 0".
QString CountLine(const char* key, int32_t done, int32_t failed);
