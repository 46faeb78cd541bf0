#pragma once
// Printing shared by the print paths: the run's printer, printing a rich-text box inside margins
// measured from the paper edges (PrintRTF), printing the diagnostics log with the page-setup
// margins (printText), the date and time codes of header and footer lines (SetPrintLine) and the
// names of paper-size codes (getPrintSize). The page-setup state itself lives in Globals.
//
// All printer geometry is in twips (1440 to the inch); a margin in millimetres becomes twips by
// multiplying it by 57.

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

class CommonDialog;
class QPrinter;
class QTextDocument;
enum class TextFit; // RichTextPages.h

// The printer every printout of the run goes to: at first the system's default printer, or
// Qt's PDF printer on A4 when the system has none. A print dialog sets it up in place, so the
// printer chosen there serves the rest of the run; the system's default is never changed.
QPrinter* Printer();
// Forgets the run's printer, so the next Printer() makes it anew (tests).
void ResetPrinter();

// The printer's whole paper in twips (current orientation).
QSize PaperSizeTwips(const QPrinter& printer);
// The printable area in twips, placed in the paper: its left and top are the physical offsets
// from the paper edges, its size is the printable (scale) width and height.
QRect PrintableRectTwips(const QPrinter& printer);
// The rectangle the text is drawn in for margins (twips from the four paper edges), relative to
// the printable area and kept inside it, so no text falls off the printable page.
QRect TextRectangle(const QPrinter& printer, int32_t left, int32_t top, int32_t right, int32_t bottom);

// A margin in whole millimetres in twips.
constexpr int32_t MarginTwips(int32_t mm) {
    return mm * 57;
}

// Prints the whole of box, page by page with its colours, on the run's printer inside the
// margins (twips from the paper edges), as one print job; lines wrap at the margins, or with
// TextFit::Columns the text stands in columns set smaller to fit (RichTextPages). An empty box
// prints one empty page; a rectangle with no room for a line prints one empty page. Nothing is
// printed when the printer cannot start a job; a job that fails half-way is abandoned. Failures
// are trapped.
void PrintRTF(const QTextDocument& box, int32_t left, int32_t top, int32_t right, int32_t bottom);
void PrintRTF(const QTextDocument& box, int32_t left, int32_t top, int32_t right, int32_t bottom,
              TextFit fit);

// Prints the diagnostics log with the page-setup margins. No header or footer line.
void printText();

// The line with every "^D" and "^d" replaced by today's date ("dd MMMM yyyy", the month's
// name in the user's language) and then every "^T" and "^t" by the time ("hh:mm", 24 hours).
// Other codes stay as typed.
QString SetPrintLine(const QString& line);

// The name of a paper-size code given as decimal text: the named codes, "Unknown format" for the
// unnamed ranges and 264, the code's own text for any code the table does not hold.
QString getPrintSize(const QString& code);

// Shows the print dialog of the run's printer, titled by dialog.DialogTitle, and returns true
// when the user chose to print. It offers no page range or selection: every print path prints
// the whole box. While a scripted responder is installed it answers instead (an entry of kind
// "Print" recording dialog.Flags).
bool ShowPrintDialog(CommonDialog& dialog);
