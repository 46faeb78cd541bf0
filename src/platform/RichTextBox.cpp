/*
 * Writes a QTextDocument out as plain text or as RTF. RichTextBoxRtf builds the body first, so the
 * colour table that colourIndex gathers is complete before the header is written in front of it.
 * AppendEscaped keeps every piece of text pure ASCII.
 */
#include "platform/RichTextBox.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>
#include <vector>

namespace {

// The text in RTF: control characters of RTF escaped, everything outside printable ASCII as
// \uN? (N the signed 16-bit code unit, '?' what a reader without Unicode shows).
void AppendEscaped(QByteArray& out, const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else if (u < 0x20) {
            out += "\\'" + QByteArray::number(int(u), 16).rightJustified(2, '0');
        } else {
            // The code unit is read as signed, so U+00E9 gives 233 and U+FFFD gives -3. A
            // character beyond 16 bits goes out as its two surrogates in turn.
            out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
}

} // namespace

QString RichTextBoxText(const QTextDocument& box) {
    QString text = box.toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

QByteArray RichTextBoxRtf(const QTextDocument& box) {
    // Colour table entries in order of first use; index 0 is the automatic colour.
    std::vector<QRgb> colours;
    auto colourIndex = [&](const QTextCharFormat& f) -> int {
        // With no foreground brush a fragment keeps colour 0; otherwise its index is its 1-based
        // place in colours, with alpha masked off.
        if (f.foreground().style() == Qt::NoBrush) return 0;
        const QRgb rgb = f.foreground().color().rgb() & 0xFFFFFF;
        for (size_t i = 0; i < colours.size(); ++i)
            if (colours[i] == rgb) return int(i) + 1;
        colours.push_back(rgb);
        return int(colours.size());
    };

    QByteArray body;
    int current = 0;
    for (QTextBlock block = box.begin(); block.isValid(); block = block.next()) {
        // The paragraph mark goes between blocks, so n blocks give n-1 marks.
        if (block != box.begin()) body += "\\par\r\n";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const int index = colourIndex(fragment.charFormat());
            // A colour word is written only where the colour differs from the last fragment's,
            // across block ends too.
            if (index != current) {
                body += "\\cf" + QByteArray::number(index) + ' ';
                current = index;
            }
            AppendEscaped(body, fragment.text());
        }
    }

    const QFont font = box.defaultFont();
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil ";
    AppendEscaped(out, font.family());
    out += ";}}\r\n{\\colortbl ;";
    for (const QRgb c : colours)
        out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
               QByteArray::number(qBlue(c)) + ';';
    // The font size word counts half-points: a 10.5 pt font gives 21.
    out += "}\r\n\\pard\\f0\\fs" + QByteArray::number(std::lround(points * 2)) + ' ';
    out += body;
    out += "}\r\n";
    return out;
}
