#pragma once
// Language texts for window tests, from the program's text table (data/LanguageTexts.csv): each
// key's text is either the key in brackets ("[SEL9]"), so a box or caption shows which key it was
// built from, or the table's English text. A key that the table lacks fails the test: a test
// never adds a key of its own, so a key the program asks for and the table lacks shows.

#include "state/Globals.h"
#include "support/LanguageTable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#ifndef PARVANE_BENCH
#include <gtest/gtest.h>
#endif

inline QString KeyText(const char* key) {
    return QStringLiteral("[%1]").arg(QLatin1String(key));
}

// key -> English text, for every row of the text table (empty when it cannot be read).
inline const QHash<QString, QString>& TextTableEnglish() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> texts;
        try {
            for (const auto& [key, text] : TextTableColumn(QStringLiteral("English")))
                texts.insert(key, text);
        } catch (const std::exception&) {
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
