#pragma once
// Language texts for window tests, from the program's text table (data/LanguageTexts.csv): each
// key's text is either the key in brackets ("[SEL9]"), so a box or caption shows which key it was
// built from, or the table's English text. A key that the table lacks fails the test: a test
// never adds a key of its own, so a key the program asks for and the table lacks shows.

#include "state/Globals.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#ifndef PARVANE_BENCH
#include <gtest/gtest.h>
#endif

inline QString KeyText(const char* key) {
    return QStringLiteral("[%1]").arg(QLatin1String(key));
}

// key -> English text, for every row of the text table.
inline const QHash<QString, QString>& TextTableEnglish() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> texts;
        QFile file(QStringLiteral(PARVANE_SOURCE_DIR "/data/LanguageTexts.csv"));
        if (!file.open(QIODevice::ReadOnly)) return texts;
        file.readLine(); // the heading
        while (!file.atEnd()) {
            // "Key","Use","English",...: quoted fields, a quote inside doubled.
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            QStringList fields;
            QString field;
            bool quoted = false;
            for (qsizetype i = 0; i < line.size(); ++i) {
                const QChar c = line[i];
                if (quoted) {
                    if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                        field += c;
                        ++i;
                    } else if (c == QLatin1Char('"')) {
                        quoted = false;
                    } else {
                        field += c;
                    }
                } else if (c == QLatin1Char('"')) {
                    quoted = true;
                } else if (c == QLatin1Char(',')) {
                    fields << field;
                    field.clear();
                } else {
                    field += c;
                }
            }
            fields << field;
            if (fields.size() >= 3 && !fields[0].isEmpty()) texts.insert(fields[0], fields[2]);
        }
        return texts;
    }();
    return table;
}

// True when the text table holds the key; otherwise the test fails, naming it.
// (A benchmark, which has no test framework, ends instead.)
inline bool KeyInTextTable(const QString& key) {
    if (TextTableEnglish().contains(key)) return true;
#ifdef PARVANE_BENCH
    std::fprintf(stderr, "the text table data/LanguageTexts.csv has no key %s\n", qPrintable(key));
    std::abort();
#else
    ADD_FAILURE() << "the text table data/LanguageTexts.csv has no key " << key.toStdString();
    return false;
#endif
}

// The keys' texts in brackets.
inline void AddKeyTexts(std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (KeyInTextTable(QLatin1String(key)) && !G.LanguageTexts.Contains(QLatin1String(key)))
            G.LanguageTexts.Add(KeyText(key), QLatin1String(key));
}

// The keys' English texts, for a test that checks what the text says with its values in it.
inline void AddTableTexts(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString k = QLatin1String(key);
        if (KeyInTextTable(k) && !G.LanguageTexts.Contains(k)) G.LanguageTexts.Add(TextTableEnglish()[k], k);
    }
}

// Every key of the text table, in brackets, for windows whose load looks up many texts.
inline void AddAllKeyTexts() {
    for (auto it = TextTableEnglish().cbegin(); it != TextTableEnglish().cend(); ++it)
        if (!G.LanguageTexts.Contains(it.key()))
            G.LanguageTexts.Add(QLatin1Char('[') + it.key() + QLatin1Char(']'), it.key());
}
