/*
 * Reads the sixteen CONFIG_GEN rows of the settings database, in order, into G and AppConfig, then
 * loads the language's text table into G.LanguageTexts. A fixed table ties each of the five
 * languages to its help file and text table, and Find matches them in any letter case. Rows are
 * read by walking the record set with MoveNext; each value comes from the third column (index 2)
 * of the current record. Numbers are parsed with the C locale, and every failure becomes a
 * StartUpStop through Stop or RowStop.
 */
#include "app/modSettings.h"

#include "app/AppSettings.h"
#include "app/ToolkitTranslation.h"
#include "comms/Delay.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "platform/AppFolder.h"
#include "platform/Database.h"
#include "state/Globals.h"

#include <QLocale>
#include <cmath>

namespace {

struct Language {
    const char* name;
    const char* helpFile;
    const char* table;
};
constexpr Language kLanguages[] = {
    {"ENGLISH", "Vantor Parvane.chm", "LanguageSpecific_EN"},
    {"FRENCH", "Vantor Parvane-French.chm", "LanguageSpecific_FR"},
    {"GERMAN", "Vantor Parvane-German.chm", "LanguageSpecific_GE"},
    {"ITALIAN", "Vantor Parvane-Italian.chm", "LanguageSpecific_IT"},
    {"SPANISH", "Vantor Parvane-Spanish.chm", "LanguageSpecific_SP"},
};

// Upper-cases the input before comparing, so "French" and "FRENCH" both find the second entry; any
// other text gives nullptr.
const Language* Find(const QString& language) {
    const QString upper = language.toUpper();
    for (const Language& l : kLanguages)
        if (upper == QLatin1String(l.name)) return &l;
    return nullptr;
}

// Parses with the C locale, so "1.5" is one and a half whatever the desktop's locale; surrounding
// spaces are dropped and a non-finite result is refused.
std::optional<double> PointNumber(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

[[noreturn]] void Stop(const QString& message) {
    // Exit code 2 marks a settings failure; the first-run refusal throws with 0 instead.
    throw Settings::StartUpStop{message, 2};
}

// Messages name the SQLite file that DatabasePath maps to, not the .mdb path.
QString FileName() {
    return Db::SqlitePathFor(Settings::DatabasePath());
}

// Indexed by row - 1, so RowStop may only be given rows 1 to 16.
const char* const kRowNames[16] = {"Language", "StartupWarning", "ProxyServer", "ProxyPort",
                                   "WebSite",  "SplashImage",    "HeaderImage", "Row8",
                                   "Row9",     "Row10",          "Row11",       "DeviceAddress",
                                   "UseProxy", "Row14",          "LoopBack",    "RecipeRoot"};

[[noreturn]] void RowStop(int row, const QString& reason) {
    Stop(QStringLiteral("The settings database %1 cannot be loaded: row %2 (%3) of CONFIG_GEN %4.")
             .arg(FileName())
             .arg(row)
             .arg(QLatin1String(kRowNames[row - 1]), reason));
}

// Opens the settings database and a record set on CONFIG_GEN, checking that it has its rows.
void OpenSettings(Db::Connection& db, Db::Recordset& rs) {
    const QString file = FileName();
    try {
        db.Open(Settings::DatabasePath());
        rs.Open(db, QStringLiteral("CONFIG_GEN"));
    } catch (const AppError& e) {
        Stop(QStringLiteral("The settings database %1 cannot be opened: %2").arg(file, e.Description));
    }
    if (rs.RecordCount() < 16)
        Stop(QStringLiteral(
                 "The settings database %1 cannot be loaded: CONFIG_GEN has %2 rows, 16 are needed.")
                 .arg(file)
                 .arg(rs.RecordCount()));
    if (rs.FieldCount() < 3)
        Stop(QStringLiteral(
                 "The settings database %1 cannot be loaded: CONFIG_GEN has %2 columns, 3 are needed.")
                 .arg(file)
                 .arg(rs.FieldCount()));
}

// Reads column index 2 of the current record, so the caller must have moved to the row first. An
// invalid QVariant is Null: it gives an empty string when nullAllowed is set, and otherwise ends
// the start through RowStop.
QString RowText(Db::Recordset& rs, int row, bool nullAllowed) {
    const QVariant v = rs.Value(2);
    if (!v.isValid()) {
        if (nullAllowed) return {};
        RowStop(row, QStringLiteral("holds no value (Null)"));
    }
    return v.toString();
}

} // namespace

namespace Settings {

QString DatabasePath() {
    return AppFolder::Path() + QStringLiteral("/Parvane-DB.mdb");
}

const QStringList& LanguageNames() {
    static const QStringList names = {QStringLiteral("English"), QStringLiteral("French"),
                                      QStringLiteral("German"), QStringLiteral("Italian"),
                                      QStringLiteral("Spanish")};
    return names;
}

bool IsInterfaceLanguage(const QString& language) {
    return Find(language) != nullptr;
}

// "null" gives true, as does any text that names no language, such as "Klingon"; "german" gives
// false.
bool IsFirstRunValue(const QString& row1) {
    return row1.toUpper() == QLatin1String("NULL") || !IsInterfaceLanguage(row1);
}

QString HelpFileName(const QString& language) {
    const Language* l = Find(language);
    return l ? QString::fromLatin1(l->helpFile) : QString();
}

QString HelpFileRelativePath(const QString& language) {
    return language.toUpper() + QLatin1Char('/') + HelpFileName(language);
}

QString HelpFilePathFor(const QString& language) {
    return AppFolder::Path() + QStringLiteral("/Help Files/") + HelpFileRelativePath(language);
}

QString TextTableFor(const QString& language) {
    const Language* l = Find(language);
    return l ? QString::fromLatin1(l->table) : QString();
}

// Tries the true and false words first, then a number rounded to the nearest integer: "0.4" gives
// false, "-2" gives true, and "40000" gives nothing because it lies outside the 16-bit range.
std::optional<bool> SettingTruth(const QString& text) {
    const QString upper = text.trimmed().toUpper();
    for (const char* word : {"TRUE", "WAHR", "VERDADERO", "VERO", "VRAI"})
        if (upper == QLatin1String(word)) return true;
    for (const char* word : {"FALSE", "FALSCH", "FALSO", "FAUX"})
        if (upper == QLatin1String(word)) return false;
    const auto n = PointNumber(text);
    if (!n) return std::nullopt;
    if (std::nearbyint(*n) < -32768 || std::nearbyint(*n) > 32767) return std::nullopt;
    return std::nearbyint(*n) != 0;
}

// Accepts only True or False in any case, or else any finite number. Unlike SettingTruth it
// neither rounds nor checks a range, so "0.4" and "40000" both give true.
std::optional<bool> SettingTrueFalse(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    const auto n = PointNumber(t);
    if (!n) return std::nullopt;
    return *n != 0;
}

// Rounds before the range check, so "32767.4" gives 32767, while "32767.6" rounds to 32768 and
// gives nothing.
std::optional<int16_t> SettingNumber16(const QString& text) {
    const auto n = PointNumber(text);
    if (!n) return std::nullopt;
    const double r = std::nearbyint(*n);
    if (r < -32768 || r > 32767) return std::nullopt;
    return int16_t(r);
}

QString TruthText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString NumberText16(int16_t value) {
    return QString::number(value);
}

void FillDatabase(const std::function<void()>& firstRun) {
    // Held by pointer so that both can be destroyed before firstRun runs and be made anew
    // afterwards.
    auto db = std::make_unique<Db::Connection>();
    auto rs = std::make_unique<Db::Recordset>();
    OpenSettings(*db, *rs);

    QString row1 = RowText(*rs, 1, false);
    if (IsFirstRunValue(row1)) {
        // The dialog writes row 1 through its own connection: nothing of ours may hold the file.
        rs.reset();
        db.reset();
        if (firstRun) firstRun();
        Delay(50);
        db = std::make_unique<Db::Connection>();
        rs = std::make_unique<Db::Recordset>();
        OpenSettings(*db, *rs);
        row1 = RowText(*rs, 1, false);
        // Exit code 0 with an empty message: the program ends without showing anything.
        if (IsFirstRunValue(row1)) throw StartUpStop{QString(), 0};
    }

    G.LanguageName = row1;
    // Called with row 1 as soon as it is known, before any other row is read.
    ToolkitTranslation::Install(G.LanguageName);
    auto truth = [&](int row) {
        const QString t = RowText(*rs, row, false);
        const auto v = SettingTruth(t);
        if (!v) RowStop(row, QStringLiteral("holds \"%1\", which is no truth value").arg(t));
        return *v;
    };
    auto number = [&](int row) {
        const QString t = RowText(*rs, row, false);
        const auto v = SettingNumber16(t);
        if (!v) RowStop(row, QStringLiteral("holds \"%1\", which is no number from -32768 to 32767").arg(t));
        return *v;
    };
    auto text = [&](int row, bool nullAllowed = false) { return RowText(*rs, row, nullAllowed); };

    // Each MoveNext must come before its row's read. The row numbers passed on serve only the
    // messages; the record position alone decides which value is read.
    rs->MoveNext();
    AppConfig.ShowStartupWarning = truth(2);
    rs->MoveNext();
    // Row 3 alone may be Null, which gives an empty proxy server.
    AppConfig.ProxyServer = text(3, true);
    rs->MoveNext();
    AppConfig.ProxyPort = number(4);
    rs->MoveNext();
    G.WebSiteAddress = text(5);
    rs->MoveNext();
    G.SplashImagePath = text(6);
    rs->MoveNext();
    G.HeaderImagePath = text(7);
    rs->MoveNext();
    AppConfig.ConfigRow8 = text(8);
    rs->MoveNext();
    AppConfig.ConfigRow9 = text(9);
    rs->MoveNext();
    AppConfig.ConfigRow10 = text(10);
    rs->MoveNext();
    AppConfig.ConfigRow11 = text(11);
    rs->MoveNext();
    G.DeviceAddress = number(12);
    rs->MoveNext();
    {
        // Row 13 goes through SettingTrueFalse rather than SettingTruth, so it takes any number
        // without rounding or a range.
        const QString t = text(13);
        const auto v = SettingTrueFalse(t);
        if (!v) RowStop(13, QStringLiteral("holds \"%1\", which is neither True, False nor a number").arg(t));
        AppConfig.UseProxy = *v;
    }
    rs->MoveNext();
    AppConfig.ConfigRow14 = text(14);
    rs->MoveNext();
    G.LoopBackBeforeTransfer = truth(15);
    rs->MoveNext();
    G.RecipeXmlRootName = text(16);
    rs->Close();

    G.HelpFilePath = HelpFilePathFor(G.LanguageName);

    // row1 passed IsFirstRunValue, so it names one of the five languages and the table name is not
    // empty.
    const QString table = TextTableFor(G.LanguageName);
    Db::Recordset texts;
    try {
        texts.Open(*db, table);
    } catch (const AppError& e) {
        Stop(QStringLiteral("The settings database %1 has no text table %2: %3")
                 .arg(FileName(), table, e.Description));
    }
    if (texts.FieldCount() < 3)
        Stop(QStringLiteral("The text table %1 of %2 has fewer than 3 columns.").arg(table, FileName()));
    // row counts from 1 for the messages. Each key must be non-empty and appear only once, and
    // each text must be non-Null; otherwise the start stops at the first bad row.
    for (int row = 1; !texts.Eof(); ++row, texts.MoveNext()) {
        const QVariant key = texts.Value(0);
        const QVariant value = texts.Value(2);
        if (!key.isValid() || key.toString().isEmpty())
            Stop(QStringLiteral("The text table %1 of %2 cannot be loaded: row %3 has no key.")
                     .arg(table, FileName())
                     .arg(row));
        if (!value.isValid())
            Stop(QStringLiteral(
                     "The text table %1 of %2 cannot be loaded: the text of key %3 (row %4) is Null.")
                     .arg(table, FileName(), key.toString())
                     .arg(row));
        if (G.LanguageTexts.Contains(key.toString()))
            Stop(QStringLiteral("The text table %1 of %2 cannot be loaded: key %3 (row %4) is there twice.")
                     .arg(table, FileName(), key.toString())
                     .arg(row));
        G.LanguageTexts.Add(value.toString(), key.toString());
    }
}

} // namespace Settings
