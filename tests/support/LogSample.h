#pragma once
// A diagnostics log of two coloured lines (one with characters beyond ASCII and RTF's own signs)
// and the bytes of its plain-text and RTF files.

#include "comms/modFile.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QTextDocument>

struct LogSample {
    LogSample() {
        doc.setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
        AddTextToBox(&doc, QStringLiteral("abc"), LogColour::Red);
        AddTextToBox(&doc, QString::fromUtf8("x\\{}\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), LogColour::Blue);
    }
    QTextDocument doc;
    // Plain text in UTF-8, every character kept.
    const QByteArray text = QByteArray("\r\nabc\r\nx\\{}\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Courier New;}}\r\n"
                           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue207;}\r\n"
                           "\\pard\\f0\\fs20 \\par\r\n"
                           "\\cf1 abc\\par\r\n"
                           "\\cf2 x\\\\\\{\\}\\u233?\\u8364?\\u-10179?\\u-8704?}\r\n";
};
