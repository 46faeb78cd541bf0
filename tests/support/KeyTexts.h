#pragma once
// Language texts for window tests: each key's text is the key in brackets ("[SEL9]"), so a box
// or caption shows which key it was built from.

#include "state/Globals.h"

#include <QFile>
#include <QString>
#include <initializer_list>

inline QString KeyText(const char* key) {
    return QStringLiteral("[%1]").arg(QLatin1String(key));
}

inline void AddKeyTexts(std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (!G.LanguageTexts.Contains(QLatin1String(key)))
            G.LanguageTexts.Add(KeyText(key), QLatin1String(key));
}

// Every key of the program's text table (data/LanguageTexts.csv), for windows whose load looks
// up many texts.
inline void AddAllKeyTexts() {
    QFile table(QStringLiteral(PARVANE_SOURCE_DIR "/data/LanguageTexts.csv"));
    if (!table.open(QIODevice::ReadOnly)) return;
    table.readLine(); // the heading
    while (!table.atEnd()) {
        const QByteArray line = table.readLine();
        if (!line.startsWith('"')) continue;
        const qsizetype end = line.indexOf('"', 1);
        if (end < 0) continue;
        const QString key = QString::fromUtf8(line.mid(1, end - 1));
        if (!G.LanguageTexts.Contains(key)) G.LanguageTexts.Add(QStringLiteral("[%1]").arg(key), key);
    }
}
