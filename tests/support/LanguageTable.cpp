/*
 * Reads the program's text table as CSV and makes one language's column the program's texts.
 * TextTableColumn parses the whole file in one pass, handling quoted fields, doubled quotes and
 * CRLF line ends, and gives one key/text pair per row. UseLanguage sets LanguageName and adds
 * texts only for keys not yet held, so texts added before it win.
 */
#include "support/LanguageTable.h"

#include "state/Globals.h"

#include <QFile>
#include <QStringList>
#include <stdexcept>

QList<QPair<QString, QString>> TextTableColumn(const QString& language) {
    const QStringList languages{QStringLiteral("English"), QStringLiteral("French"), QStringLiteral("German"),
                                QStringLiteral("Italian"), QStringLiteral("Spanish")};
    // The key is field 0 and language columns start at index 2, so "French" gives 3; an unknown
    // language gives -1 + 2 = 1, caught next.
    const qsizetype column = 2 + languages.indexOf(language);
    if (column < 2) throw std::runtime_error("no such language: " + language.toStdString());
    QFile table(QStringLiteral(PARVANE_SOURCE_DIR "/data/LanguageTexts.csv"));
    if (!table.open(QIODevice::ReadOnly)) throw std::runtime_error("the text table cannot be read");
    const QString text = QString::fromUtf8(table.readAll());
    QList<QPair<QString, QString>> rows;
    QStringList fields;
    QString field;
    bool quoted = false;
    const auto endOfRow = [&] {
        fields << field;
        field.clear();
        // Rows too short for the column, rows with an empty key and the "Key" header row are
        // dropped.
        if (fields.size() > column && !fields[0].isEmpty() && fields[0] != QLatin1String("Key"))
            rows.append({fields[0], fields[column]});
        fields.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else if (c == u'\n') {
            endOfRow();
        } else if (c != u'\r') {
            field += c;
        }
    }
    // A last row with no newline after it is still kept.
    if (!field.isEmpty() || !fields.isEmpty()) endOfRow();
    return rows;
}

void UseLanguage(const QString& language) {
    const QList<QPair<QString, QString>> rows = TextTableColumn(language);
    G.LanguageName = language;
    for (const auto& [key, text] : rows)
        if (!G.LanguageTexts.Contains(key)) G.LanguageTexts.Add(text, key);
}
