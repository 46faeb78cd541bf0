#pragma once
// Printing tests: the run's printer made a PDF printer writing into a temporary folder, with a
// chosen paper and page margins standing for the printer's physical offsets; and the printed
// file read back with poppler's pdfinfo and pdftotext.

#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <QTemporaryDir>
#include <vector>

class PdfPrinter {
public:
    // A fresh PDF printer on paper, portrait, with offsets (millimetres) around the printable area.
    explicit PdfPrinter(const QPageSize& paper = QPageSize(QPageSize::A4), const QMarginsF& offsetsMM = {});
    ~PdfPrinter();
    PdfPrinter(const PdfPrinter&) = delete;
    PdfPrinter& operator=(const PdfPrinter&) = delete;

    // The file the printer writes.
    QString File() const { return m_file; }
    bool Printed() const;

private:
    QTemporaryDir m_dir;
    QString m_file;
};

// Pages of a PDF file, -1 when it cannot be read.
int PdfPages(const QString& file);
// The text of a PDF file (pdftotext); one line per printed line, pages separated by form feeds.
QString PdfText(const QString& file);
// The same with the words of a line kept apart as far as they stand apart on the page
// (pdftotext -layout).
QString PdfLayoutText(const QString& file);

// One word of a PDF file with its box in points from the page's top-left corner.
struct PdfWord {
    int Page = 0; // from 1
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    QString Text;
};
std::vector<PdfWord> PdfWords(const QString& file);

// Millimetres in PDF points.
constexpr double MmToPoints(double mm) {
    return mm * 72.0 / 25.4;
}
