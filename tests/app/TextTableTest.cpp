// The interface texts of the built settings database: every key that the program looks up is in
// each of the five language tables with a text, and the texts that the windows compare or join
// keep the shapes those windows rely on.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>

namespace {

const char* const kLanguageTables[] = {"LanguageSpecific_EN", "LanguageSpecific_FR", "LanguageSpecific_GE",
                                       "LanguageSpecific_IT", "LanguageSpecific_SP"};

QString SettingsDatabasePath() {
    return QStringLiteral(PARVANE_APP_DIR "/Parvane-DB.sqlite");
}

// key (upper case) -> text, for one language table of the built database.
std::map<QString, QString> ReadTable(const char* table) {
    std::map<QString, QString> texts;
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(SettingsDatabasePath());
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path.constData();
        return texts;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("SELECT TextKey, TextValue FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            texts[QString::fromUtf8(key ? key : "").toUpper()] = QString::fromUtf8(text ? text : "");
        }
    } else {
        ADD_FAILURE() << "no table " << table;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return texts;
}

// ---- The keys the program asks for ----------------------------------------------------------

// The program's sources (src/, every folder), comments removed and string literals kept.
QStringList ProgramSources() {
    QStringList sources;
    QDirIterator it(QStringLiteral(PARVANE_SOURCE_DIR "/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                while (i < text.size() && text[i] != QLatin1Char('\n')) ++i;
                out += QLatin1Char('\n');
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
                i = close < 0 ? text.size() : close + 1;
                out += QLatin1Char(' ');
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                // A literal, escapes and all (a raw string holds no key of ours).
                out += c;
                for (++i; i < text.size() && text[i] != c; ++i) {
                    if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) out += text[i++];
                    out += text[i];
                }
                if (i < text.size()) out += c;
            } else {
                out += c;
            }
        }
        sources << out;
    }
    return sources;
}

// The arguments of the call whose '(' is at open, split at the commas of its own level.
QStringList CallArguments(const QString& text, qsizetype open, qsizetype* end = nullptr) {
    QStringList args;
    QString current;
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) { // a literal stays whole, commas and brackets included
            const qsizetype from = i;
            for (++i; i < text.size() && text[i] != QLatin1Char('"'); ++i)
                if (text[i] == QLatin1Char('\\')) ++i;
            current += text.mid(from, i - from + 1);
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            if (depth++ == 0) continue;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0) {
                args << current.trimmed();
                if (end) *end = i;
                return args;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            args << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    return {};
}

// An argument without the string conversions around it (QStringLiteral, QLatin1String,
// QString::fromLatin1, ...).
QString Unwrapped(QString arg) {
    static const QRegularExpression wrapped(
        QStringLiteral(R"(^(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromLatin1|)"
                       R"(QString::fromUtf8|QString)\s*\((.*)\)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    for (QRegularExpressionMatch m = wrapped.match(arg); m.hasMatch(); m = wrapped.match(arg))
        arg = m.captured(1).trimmed();
    return arg;
}

// The literal an argument is ("RR1", QStringLiteral("RR1"), ...); empty when it is no single
// literal.
QString LiteralOf(const QString& arg) {
    static const QRegularExpression literal(QStringLiteral(R"re(^u?"([^"\\]+)"$)re"));
    const QRegularExpressionMatch m = literal.match(Unwrapped(arg));
    return m.hasMatch() ? m.captured(1) : QString();
}

// A function that looks up a text by one or more of its arguments: the call's pattern and the
// positions of those arguments.
struct Lookup {
    QRegularExpression call; // matches up to and including the call's '('
    QSet<int> keyPositions;
};

// The text table's own accessors: G.LanguageTexts(key), .Item(key), .Contains(key).
std::map<QString, Lookup> TableAccessors() {
    std::map<QString, Lookup> lookups;
    lookups[QStringLiteral("LanguageTexts")] = {
        QRegularExpression(QStringLiteral(R"(\bLanguageTexts\s*(?:(?:\.|->)\s*(?:Item|Contains)\s*)?\()")),
        {0}};
    return lookups;
}

QRegularExpression CallOf(const QString& name) {
    return QRegularExpression(QStringLiteral(R"((?<![\w:])(?:\w+::)*%1\s*\()").arg(name));
}

// Every function (or named lambda) of the sources that passes one of its parameters on to a
// lookup, found again and again until no new one turns up: Caption, LanguageText, and whatever
// helper wraps them (the wizards' LoadCommon, the help window's Text, ...).
std::map<QString, Lookup> TextLookups(const QStringList& sources) {
    std::map<QString, Lookup> lookups = TableAccessors();
    static const QRegularExpression function(QStringLiteral(
        R"((?:\b(?:auto\s+)?(\w+)\s*=\s*\[[^\]]*\]\s*|(?<![\w.>])((?:\w+::)*\w+)\s*)\(([^()]*)\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:mutable\s*)?(?:->\s*[\w:<>\s]+?\s*)?\{)"));
    static const QSet<QString> keywords = {"if", "for", "while", "switch", "catch", "return", "sizeof", "do"};
    struct Definition {
        QString name;
        QStringList params;
        QString body;
    };
    std::vector<Definition> definitions;
    for (const QString& text : sources) {
        for (const QRegularExpressionMatch& m : function.globalMatch(text)) {
            QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            name = name.section(QStringLiteral("::"), -1);
            if (name.isEmpty() || keywords.contains(name)) continue;
            qsizetype end = 0;
            const qsizetype brace = m.capturedEnd() - 1;
            int depth = 0;
            for (end = brace; end < text.size(); ++end) {
                if (text[end] == QLatin1Char('{')) ++depth;
                if (text[end] == QLatin1Char('}') && --depth == 0) break;
            }
            QStringList params;
            for (const QString& p : m.captured(3).split(QLatin1Char(','))) {
                static const QRegularExpression lastName(QStringLiteral(R"((\w+)\s*(?:=.*)?$)"));
                params << lastName.match(p.trimmed()).captured(1);
            }
            definitions.push_back({name, params, text.mid(brace, end - brace + 1)});
        }
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const Definition& d : definitions) {
            for (int j = 0; j < d.params.size(); ++j) {
                const QString& p = d.params[j];
                if (p.isEmpty() || (lookups.count(d.name) && lookups[d.name].keyPositions.contains(j)))
                    continue;
                // The parameter and what is made of it ("const QString k = QString::fromLatin1(key);").
                QStringList aliases{p};
                const QRegularExpression madeOf(
                    QStringLiteral(R"((\w+)\s*=\s*[^;=]*\b%1\b[^;]*;)").arg(QRegularExpression::escape(p)));
                for (const QRegularExpressionMatch& a : madeOf.globalMatch(d.body)) aliases << a.captured(1);
                bool passes = false;
                for (const auto& entry : lookups) {
                    const Lookup& lookup = entry.second;
                    for (const QRegularExpressionMatch& call : lookup.call.globalMatch(d.body)) {
                        const QStringList args = CallArguments(d.body, call.capturedEnd() - 1);
                        for (int k : lookup.keyPositions)
                            if (k < args.size() && aliases.contains(Unwrapped(args[k]))) passes = true;
                    }
                }
                if (!passes) continue;
                Lookup& l = lookups[d.name];
                if (l.keyPositions.isEmpty()) l.call = CallOf(d.name);
                l.keyPositions.insert(j);
                grew = true;
            }
        }
    }
    return lookups;
}

// Every literal key that the sources pass to a lookup, whatever its shape.
QSet<QString> KeysInLookups(const QStringList& sources, const std::map<QString, Lookup>& lookups) {
    QSet<QString> keys;
    for (const QString& text : sources)
        for (const auto& entry : lookups)
            for (const QRegularExpressionMatch& call : entry.second.call.globalMatch(text)) {
                const QStringList args = CallArguments(text, call.capturedEnd() - 1);
                for (int k : entry.second.keyPositions)
                    if (k < args.size())
                        if (const QString key = LiteralOf(args[k]); !key.isEmpty())
                            keys.insert(key.toUpper());
            }
    return keys;
}

// Every quoted literal of a key family and a number of one or two digits ("MA12", "SBAR20",
// "AuO3") and the "PV" keys (up to three digits): keys held in tables of keys before they are
// looked up. (Driver names such as "AB100" are no keys.)
QSet<QString> KeysOfKeyShape(const QStringList& sources) {
    static const QRegularExpression literal(QStringLiteral(
        "\"((?:AB|AuO|COMM|CW|DD|DG|DS|DV|EX|EXG|EXIT|HEAD|HTTP|MA|MAIN|ME|ML|MP|OPD|OPT|PG|PP|PRN|PRO|"
        "RP|RR|SBAR|SE|SEL|SPL|SR|SUM|TC|WA|WZ|PV)[0-9]{1,2}|PV[0-9]{3})\""));
    QSet<QString> keys;
    for (const QString& source : sources)
        for (const QRegularExpressionMatch& m : literal.globalMatch(source))
            keys.insert(m.captured(1).toUpper());
    return keys;
}

QSet<QString> KeysInSources() {
    const QStringList sources = ProgramSources();
    return KeysInLookups(sources, TextLookups(sources)) | KeysOfKeyShape(sources);
}

TEST(TextTable, TheScanFollowsEveryHelperThatLooksUpAText) {
    const QStringList sources = ProgramSources();
    const std::map<QString, Lookup> lookups = TextLookups(sources);
    for (const char* helper : {"LanguageText", "Caption", "LoadCommon", "Found", "Text"})
        EXPECT_TRUE(lookups.count(QLatin1String(helper))) << helper;
    const QSet<QString> keys = KeysInLookups(sources, lookups);
    // Keys of every shape, found through the helpers that wrap the lookups.
    for (const char* key : {"RR10", "SR1", "COMM12", "RR21", "SBAR27", "PVOPD1", "PVERR1", "HEAD13"})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
    // Names of controls, pictures and parameters are no keys.
    for (const char* name : {"PIC1", "LABEL9", "SETPOINT1", "COMMAND1"})
        EXPECT_FALSE(keys.contains(QLatin1String(name))) << name;
}

TEST(TextTable, EveryKeyTheProgramLooksUpIsInEveryLanguage) {
    const QSet<QString> keys = KeysInSources();
    ASSERT_GT(keys.size(), 50); // the scan found the sources
    for (const char* table : kLanguageTables) {
        const auto texts = ReadTable(table);
        for (const QString& key : keys) {
            const auto at = texts.find(key);
            if (at == texts.end())
                ADD_FAILURE() << "key " << key.toStdString() << " is missing from " << table;
            else if (at->second.trimmed().isEmpty())
                ADD_FAILURE() << "key " << key.toStdString() << " has no text in " << table;
        }
    }
}

TEST(TextTable, AllLanguagesHoldTheSameKeys) {
    const auto english = ReadTable(kLanguageTables[0]);
    EXPECT_GT(english.size(), 290u);
    for (const char* table : kLanguageTables) {
        const auto texts = ReadTable(table);
        EXPECT_EQ(texts.size(), english.size()) << table;
        for (const auto& [key, text] : english)
            EXPECT_TRUE(texts.count(key)) << key.toStdString() << " missing from " << table;
    }
}

// The places (%1, %2, ...) that a text's values go into, in sorted order.
QStringList Places(const QString& text) {
    QStringList places;
    static const QRegularExpression place(QStringLiteral("%[0-9]+"));
    for (auto it = place.globalMatch(text); it.hasNext();) places << it.next().captured();
    places.sort();
    return places;
}

TEST(TextTable, EveryLanguageHasTheSamePlacesForValues) {
    const auto english = ReadTable(kLanguageTables[0]);
    for (const char* table : kLanguageTables) {
        const auto texts = ReadTable(table);
        for (const auto& [key, text] : english) {
            const auto at = texts.find(key);
            if (at == texts.end()) continue;
            EXPECT_EQ(Places(at->second), Places(text)) << key.toStdString() << " in " << table;
        }
    }
}

TEST(TextTable, TextsThatWindowsCompareKeepTheirShape) {
    for (const char* table : kLanguageTables) {
        auto t = ReadTable(table);
        // Next and Finish of the wizards, and the two protocol names, are told apart by their text.
        EXPECT_NE(t["COMM10"], t["COMM13"]) << table;
        EXPECT_NE(t["COMM11"], t["COMM12"]) << table;
        EXPECT_GE(t["COMM11"].size(), 3) << table;
        EXPECT_GE(t["COMM12"].size(), 3) << table;
        // The Auto Update button's three states: off longer than 8 characters, the other two at most 8.
        const QString off = t["DS4"].trimmed(), choosing = t["DS6"].trimmed(), running = t["DS10"].trimmed();
        EXPECT_GT(off.size(), 8) << table;
        EXPECT_LE(choosing.size(), 8) << table;
        EXPECT_LE(running.size(), 8) << table;
        EXPECT_NE(off, choosing) << table;
        EXPECT_NE(off, running) << table;
        EXPECT_NE(choosing, running) << table;
        // The fast period of the watch grid is told from "1 min" by its first character.
        EXPECT_FALSE(t["DS12"].startsWith(QLatin1Char('1'))) << table;
        // Texts joined directly to a following number or name.
        EXPECT_TRUE(t["MA13"].endsWith(QLatin1Char(' '))) << table;
        EXPECT_TRUE(t["MA14"].endsWith(QLatin1Char(' '))) << table;
        EXPECT_TRUE(t["SBAR27"].endsWith(QLatin1Char(' '))) << table;
        EXPECT_TRUE(t["SBAR28"].startsWith(QLatin1Char(' '))) << table;
    }
}

} // namespace
