#pragma once
// The diagnostics log and other rich-text boxes on the screen: a view showing a document that
// it does not own, a box of its own written like the log, and the log's Save As.

#include <QString>
#include <cstdint>
#include <functional>

class CommonDialog;
class QPlainTextEdit;
class QTextDocument;
class QTextEdit;

// Shows box in view: the view displays the document (it does not own it) and, like the box
// itself, shows its beginning with the caret at position 0 after every change. The box is laid out
// a line at a time, only where the view shows it, so a log of any length opens and grows at once;
// its text and colours are the box's own.
void ShowBoxIn(QPlainTextEdit* view, QTextDocument* box);

// The view that shows the diagnostics log on the screen (the main window's rtbDiagnostics while
// the main window is loaded), for the windows that work on what it shows; nullptr for none. The
// main window's floor installs the reader.
QPlainTextEdit* DiagnosticsLogView();
void SetDiagnosticsLogViewReader(std::function<QPlainTextEdit*()> reader);

// AddTextToBox (comms/modFile.h) on a box of its own; the caret then stands at position 0 with nothing
// selected.
void AddTextToBox(QTextEdit* box, const QString& text, uint32_t colour);

// Asks through dialog for a file name (title "Save As", start folder Log_Reports, text and RTF
// filters, no name preset; a name typed without an ending gets ".txt"; an existing file is asked
// about, see CommonDialog::ShowSave) and saves box there: as plain text when the name ends in
// ".txt" (any letter case), otherwise as RTF with its colours. Cancelling writes nothing; a
// failed save shows a box.
void SaveFileAs(QTextDocument* box, CommonDialog& dialog);
