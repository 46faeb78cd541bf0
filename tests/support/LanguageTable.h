#pragma once
// The program's own texts in one of its five languages, for tests and harnesses that show windows
// as a user of that language sees them.

#include <QList>
#include <QPair>
#include <QString>

// Makes `language` ("English", "French", "German", "Italian" or "Spanish") the program's
// language: LanguageName, and the language texts from that language's column of the program's
// text table (data/LanguageTexts.csv), for the keys not yet held. Throws std::runtime_error for
// another language or a table that cannot be read.
void UseLanguage(const QString& language);

// The rows of the program's text table (data/LanguageTexts.csv), in order: each key with its
// text in `language`. Throws std::runtime_error for another language or a table that cannot be
// read.
QList<QPair<QString, QString>> TextTableColumn(const QString& language);
