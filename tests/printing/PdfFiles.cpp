/*
 * Makes the shared printer write a PDF into a temporary folder and reads that file back for the
 * printing tests. PdfPrinter resets the printer, points it at a file inside its own folder, on the
 * chosen paper with the chosen offsets as page margins, and resets it again when it goes. The free
 * functions run poppler's pdfinfo and pdftotext on the file and parse their output, so they are
 * used after the code under test has printed.
 */
#include "printing/PdfFiles.h"

#include "printing/modPrint.h"
#include "support/TestDeadline.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A program that fails to start, outlasts the test's remaining time or exits nonzero yields an
    // empty string, which PdfPages turns into -1.
    if (!p.waitForFinished(TestDeadline::MsLeft()) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

PdfPrinter::PdfPrinter(const QPageSize& paper, const QMarginsF& offsetsMM) {
    m_file = m_dir.filePath(QStringLiteral("printout.pdf"));
    // Starting from a reset printer keeps an earlier test's settings out.
    ResetPrinter();
    QPrinter* printer = Printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(m_file);
    printer->setFullPage(false);
    printer->setPageLayout(QPageLayout(paper, QPageLayout::Portrait, offsetsMM, QPageLayout::Millimeter));
}

PdfPrinter::~PdfPrinter() {
    // Leaves the shared printer reset for the next test; the folder holding the file is removed
    // with m_dir.
    ResetPrinter();
}

bool PdfPrinter::Printed() const {
    return QFileInfo::exists(m_file) && QFileInfo(m_file).size() > 0;
}

int PdfPages(const QString& file) {
    const QString info = Run(QStringLiteral("pdfinfo"), {file});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText(const QString& file) {
    return Run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
}

QString PdfLayoutText(const QString& file) {
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

std::vector<PdfWord> PdfWords(const QString& file) {
    const QString html =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    std::vector<PdfWord> words;
    int page = 0;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // One pass matches page tags and word elements in document order, so each word takes the
    // number of the page tag before it, counting from 1.
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}
