#pragma once
// The rich-text box as the program reads and saves it: a QTextDocument whose lines end in
// CR LF and whose characters carry colours, written out as plain text or as RTF by a small
// writer of our own.

#include <QByteArray>
#include <QString>

class QTextDocument;

// The box's plain text, lines joined by CR LF.
QString RichTextBoxText(const QTextDocument& box);

// The box as an RTF document: the default font, a colour table of the character colours in
// order of first use, one paragraph per line, and \ { } and every character outside ASCII
// escaped, so the file is pure ASCII with CR LF line ends.
QByteArray RichTextBoxRtf(const QTextDocument& box);
