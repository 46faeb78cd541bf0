#pragma once
// The key-to-text table of the interface language. Keys compare without regard to letter
// case; looking up a key that is not there fails in the caller.

#include <QHash>
#include <QString>

class LanguageTextTable {
public:
    // Adds a text; a key that is already there (in any letter case) fails.
    void Add(const QString& text, const QString& key);
    // The text of the key; a missing key raises error 5 (invalid procedure call).
    QString Item(const QString& key) const;
    QString operator()(const QString& key) const { return Item(key); }
    bool Contains(const QString& key) const;
    int Count() const { return int(m_texts.size()); }
    void Clear() { m_texts.clear(); }

private:
    QHash<QString, QString> m_texts; // upper-cased key -> text
};
