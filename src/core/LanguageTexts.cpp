/*
 * Keeps the interface texts in a hash under the upper-cased key, so Add, Item and Contains match
 * "Ok" and "OK" alike; a repeated Add raises error 457 and a missing Item raises error 5.
 */
#include "core/LanguageTexts.h"

#include "core/modErrorHandling.h"

void LanguageTextTable::Add(const QString& text, const QString& key) {
    const QString k = key.toUpper();
    if (m_texts.contains(k))
        ThrowRuntimeError(
            457, QStringLiteral("LanguageTexts"),
            QStringLiteral("This key is already associated with an element of this collection"));
    m_texts.insert(k, text);
}

QString LanguageTextTable::Item(const QString& key) const {
    auto it = m_texts.constFind(key.toUpper());
    if (it == m_texts.constEnd())
        ThrowRuntimeError(Err::InvalidProcedureCall, QStringLiteral("LanguageTexts"),
                          QStringLiteral("No language text for the key \"%1\"").arg(key));
    return *it;
}

bool LanguageTextTable::Contains(const QString& key) const {
    return m_texts.contains(key.toUpper());
}
