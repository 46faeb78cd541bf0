/*
 * Keeps a single printer for the run, made lazily on first use, and turns Qt's point geometry into
 * twips so that margins measured from the paper edges become a rectangle inside the printable
 * area. PrintRTF lays a document out with RichTextPages in that rectangle, then paints each page
 * scaled from layout units to printer dots, asking for a new page between pages. printText sends
 * the diagnostics log through PrintRTF with the page-setup margins. SetPrintLine and getPrintSize
 * are separate text helpers. ShowPrintDialog edits the same printer object that every later
 * printout uses.
 */
#include "printing/modPrint.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "printing/PrintSettings.h"
#include "printing/RichTextPages.h"
#include "widgets/CommonDialog.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Created only by Printer() and destroyed by ResetPrinter, so a pointer from Printer() must not be
// kept across a reset.
std::unique_ptr<QPrinter> g_printer;

// A point is 1/72 inch and a twip 1/1440, so one point is 20 twips; for example, 595.28 points
// gives 11905.6, which lround makes 11906.
int ToTwips(double points) {
    return int(std::lround(points * 20.0));
}

} // namespace

QPrinter* Printer() {
    if (!g_printer) {
        const QPrinterInfo system = QPrinterInfo::defaultPrinter();
        if (!system.isNull()) {
            g_printer = std::make_unique<QPrinter>(system, QPrinter::HighResolution);
        } else {
            // With no system printer, output goes to an A4 PDF file in the user's documents
            // folder, or in the home folder when Qt reports no documents location.
            g_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            g_printer->setOutputFormat(QPrinter::PdfFormat);
            g_printer->setPageSize(QPageSize(QPageSize::A4));
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            g_printer->setOutputFileName(QDir(folder.isEmpty() ? QDir::homePath() : folder)
                                             .filePath(QStringLiteral("Parvane printout.pdf")));
        }
    }
    return g_printer.get();
}

void ResetPrinter() {
    g_printer.reset();
}

QSize PaperSizeTwips(const QPrinter& printer) {
    // paperRect follows the current orientation, so a landscape page gives a width larger than its
    // height.
    const QRectF paper = printer.paperRect(QPrinter::Point);
    return QSize(ToTwips(paper.width()), ToTwips(paper.height()));
}

QRect PrintableRectTwips(const QPrinter& printer) {
    const QRectF page = printer.pageRect(QPrinter::Point);
    return QRect(ToTwips(page.left()), ToTwips(page.top()), ToTwips(page.width()), ToTwips(page.height()));
}

// Worked example: paper width 11906, printable left 340 and width 11226, margins 1140 each side.
// That gives l = 1140 - 340 = 800 and r = 11906 - 1140 - 340 = 10426, so the text is 9626 twips
// wide.
QRect TextRectangle(const QPrinter& printer, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const QSize paper = PaperSizeTwips(printer);
    const QRect printable = PrintableRectTwips(printer);
    const int32_t offX = printable.left();
    const int32_t offY = printable.top();
    // The margins are measured from the paper edges but the result is relative to the printable
    // area, hence the offset is subtracted; a margin narrower than the unprintable offset clamps
    // to the printable edge.
    const int32_t l = std::clamp(left - offX, 0, printable.width());
    const int32_t t = std::clamp(top - offY, 0, printable.height());
    const int32_t r = std::clamp(paper.width() - right - offX, 0, printable.width());
    const int32_t b = std::clamp(paper.height() - bottom - offY, 0, printable.height());
    // When the margins cross (left beyond right, or top beyond bottom), the width or height
    // becomes 0 rather than negative.
    return QRect(QPoint(l, t), QSize(std::max(0, r - l), std::max(0, b - t)));
}

void PrintRTF(const QTextDocument& box, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The five-argument form always wraps lines at the margins.
    PrintRTF(box, left, top, right, bottom, TextFit::Wrap);
}

void PrintRTF(const QTextDocument& box, int32_t left, int32_t top, int32_t right, int32_t bottom,
              TextFit fit) {
    ErrorTrap(QStringLiteral("ErrmodPrintPrintRTFHandler"), [&] {
        QPrinter& printer = *Printer();
        // The pages are laid out in the rectangle from TextRectangle, whose origin is the
        // printable area's corner, the same origin the painter uses.
        const RichTextPages pages(box, TextRectangle(printer, left, top, right, bottom), fit);
        QPainter painter;
        if (!painter.begin(&printer)) return; // no usable printer: nothing is printed
        // The painter's unit is the printer's dot, its origin the printable area's corner.
        const double scale = printer.resolution() * TwipsPerPixel / 1440.0;
        for (int page = 1; page <= pages.PageCount(); ++page) {
            // newPage is called only between pages, so the first page needs none; if it fails, the
            // whole job is aborted and no further pages are drawn.
            if (page > 1 && !printer.newPage()) {
                printer.abort();
                return;
            }
            // save and restore keep the scale of one page from compounding onto the next.
            painter.save();
            painter.scale(scale, scale);
            pages.DrawPage(painter, page);
            painter.restore();
        }
        painter.end();
    });
}

void printText() {
    ErrorTrap(QStringLiteral("ErrmodPrintprintTextHandler"), [&] {
        // The page-setup margins are whole millimetres; MarginTwips converts each one to twips
        // from its paper edge.
        PrintRTF(*DiagnosticsLog(), MarginTwips(PrintSetup.LeftMarginMM), MarginTwips(PrintSetup.TopMarginMM),
                 MarginTwips(PrintSetup.RightMarginMM), MarginTwips(PrintSetup.BottomMarginMM));
    });
}

// The date and time are read once per call, so every code in one line shows the same moment; a
// trapped failure returns an empty string, because out is only set at the end.
QString SetPrintLine(const QString& line) {
    QString out;
    ErrorTrap(QStringLiteral("ErrmodPrintSetPrintLineHandler"), [&] {
        const QLocale locale = QLocale::system();
        // The month name comes from the system locale, not from the application's language texts.
        const QString date = locale.toString(QDate::currentDate(), QStringLiteral("dd MMMM yyyy"));
        const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm"));
        QString s = line;
        s.replace(QStringLiteral("^D"), date);
        s.replace(QStringLiteral("^d"), date);
        s.replace(QStringLiteral("^T"), time);
        s.replace(QStringLiteral("^t"), time);
        out = s;
    });
    return out;
}

QString getPrintSize(const QString& code) {
    QString name;
    ErrorTrap(QStringLiteral("ErrmodPrintgetPrintSizeHandler"), [&] {
        static const char* const named[] = {
            nullptr,
            "Letter, 8 1/2 x 11 in.",
            "Letter Small, 8 1/2 x 11 in.",
            "Tabloid, 11 x 17 in.",
            "Ledger, 17 x 11 in.",
            "Legal, 8 1/2 x 14 in.",
            "Statement, 5 1/2 x 8 1/2 in.",
            "Executive, 7 1/2 x 10 1/2 in.",
            "A3, 297 x 420 mm",
            "A4, 210 x 297 mm",
            "A4 Small, 210 x 297 mm",
            "A5, 148 x 210 mm",
            "B4, 250 x 354 mm",
            "B5, 182 x 257 mm",
            "Folio, 8 1/2 x 13 in.",
            "Quarto, 215 x 275 mm",
            "10 x 14 in.",
            "11 x 17 in.",
            "Note, 8 1/2 x 11 in.",
            "Envelope #9, 3 7/8 x 8 7/8 in.",
            "Envelope #10, 4 1/8 x 9 1/2 in.",
            "Envelope #11, 4 1/2 x 10 3/8 in.",
            "Envelope #12, 4 1/2 x 11 in.",
            "Envelope #14, 5 x 11 1/2 in.",
            "C size sheet",
            "D size sheet",
            "E size sheet",
            "Envelope DL, 110 x 220 mm",
            "Envelope C3, 324 x 458 mm",
            "Envelope C4, 229 x 324 mm",
            "Envelope C5, 162 x 229 mm",
            "Envelope C6, 57 x 162 mm",
            "Envelope C65, 57 x 229 mm",
            "Envelope B4, 250 x 353 mm",
            "Envelope B5, 176 x 250 mm",
            "Envelope B6, 176 x 125 mm",
            "Envelope, 110 x 230 mm",
            "Envelope Monarch, 3 7/8 x 7 1/2 in.",
            "Envelope, 3 5/8 x 6 1/2 in.",
            "U.S. Standard Fanfold, 14 7/8 x 11 in.",
            "German Standard Fanfold, 8 1/2 x 12 in.",
            "German Legal Fanfold, 8 1/2 x 13 in.",
        };
        static const char* const extended[] = {
            "User-defined",              // 256
            "Commercial, 210 x 270 mm",  // 257
            "Foolscap, 203 x  330 mm",   // 258
            "Legal Small, 8,5 x 13 in.", // 259
            "Tabloid Extra",             // 260
            "A5 Tranverse",              // 261
            "B5 Tranverse Extra",        // 262
            "B5 Tranverse",              // 263
            "Unknown format",            // 264
            "A4 Tranverse",              // 265
            "A4 Tranverse Extra",        // 266
            "Large",                     // 267
        };
        // Codes 1 to 41 read named[n] directly, so its null slot 0 is never reached. Codes 256 to
        // 267 read extended[n - 256]; for example, 258 gives the Foolscap entry. Code 52, 0,
        // negative codes and codes above 267 fall to the last branch and come back as their own
        // number text, such as "52".
        const int32_t n = Numbers::TextToInt32(code);
        const QString unknown = QStringLiteral("Unknown format");
        if (n >= 1 && n <= 41)
            name = QString::fromLatin1(named[n]);
        else if ((n >= 42 && n <= 49) || (n >= 54 && n <= 63) || (n >= 66 && n <= 255))
            name = unknown;
        else if (n == 50)
            name = QStringLiteral("Letter Extra");
        else if (n == 51)
            name = QStringLiteral("Legal Extra");
        else if (n == 53)
            name = QStringLiteral("A4 Extra");
        else if (n == 64)
            name = QStringLiteral("A5 Extra");
        else if (n == 65)
            name = QStringLiteral("B5 Extra");
        else if (n >= 256 && n <= 267)
            name = QString::fromLatin1(extended[n - 256]);
        else
            name = QString::number(n);
    });
    return name;
}

bool ShowPrintDialog(CommonDialog& dialog) {
    // A scripted responder answers before the opening gate is consulted. Without one, the gate
    // must answer Now, or no dialog is shown and false is returned.
    if (DialogResponder::Current()) return dialog.ShowPrinter();
    if (AskOpeningGate(
            {QStringLiteral("Print"), dialog.DialogTitle, dialog.Flags, dialog.DialogTitle, {}, {}, {}}) !=
        Opening::Now)
        return false;
    // The dialog is built on Printer() itself, so the settings accepted here stay on the printer
    // for the rest of the run.
    QPrintDialog box(Printer(), QApplication::activeWindow());
    box.setWindowTitle(dialog.DialogTitle);
    box.setOption(QAbstractPrintDialog::PrintPageRange, false);
    box.setOption(QAbstractPrintDialog::PrintSelection, false);
    box.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return box.exec() == QDialog::Accepted;
}
