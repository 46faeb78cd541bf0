#pragma once
// The settings database: loading the sixteen CONFIG_GEN settings into the globals, the help file
// path and the interface texts of the stored language (FillDatabase), the first-run check, and
// the names that derive from the language.
//
// The file is Parvane-DB.mdb of the application folder (the SQLite file of that stem, Database.h).
// Settings numbers are written and read with the point as decimal sign whatever the locale.
// Any failure stops the start: it throws StartUpStop with a plain English message that names the
// file and the row or key and the reason (the texts are not loaded yet, or are what failed).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace Settings {

// Ends the start-up: the program shows Message (when not empty) after the start-up's built-in
// failure sentence, in the desktop's language, and ends with ExitCode.
struct StartUpStop {
    QString Message;
    int ExitCode = 1;
};

// The settings database's documented path: the application folder + "/Parvane-DB.mdb".
QString DatabasePath();

// The five interface languages, as the first-run dialog stores them.
const QStringList& LanguageNames();
// True when the text names one of the five, in any letter case.
bool IsInterfaceLanguage(const QString& language);
// True when row 1 means a first run: "NULL" in any letter case, or no interface language.
bool IsFirstRunValue(const QString& row1);

// The help file name of a language (any letter case): "Vantor Parvane.chm" for English and so on;
// empty for any other text.
QString HelpFileName(const QString& language);
// The help file's path below the application folder: the language in capitals, "/" and the file
// name ("ENGLISH/Vantor Parvane.chm"); just the folder and "/" for a language outside the five.
QString HelpFileRelativePath(const QString& language);
// The full help file path: application folder + "/Help Files/" + HelpFileRelativePath.
QString HelpFilePathFor(const QString& language);
// The language table of the language ("LanguageSpecific_EN"...); empty for any other text.
QString TextTableFor(const QString& language);

// Setting conversions, with the point as decimal sign; nothing when the text does not convert.
std::optional<bool> SettingTruth(const QString& text);       // rows 2 and 15
std::optional<bool> SettingTrueFalse(const QString& text);   // row 13: "True", "False" or a number
std::optional<int16_t> SettingNumber16(const QString& text); // rows 4 and 12, half to even
// How the options dialog writes them back.
QString TruthText(bool value);
QString NumberText16(int16_t value);

// Loads the settings and the texts of the stored language into the globals (G). When row 1 means a
// first run, the record set and connection are released and firstRun is called (it shows the
// first-run language dialog, which stores row 1 or ends the program); 50 ms later the database is
// read again, and when row 1 still means a first run the program ends without a message.
// Throws StartUpStop.
void FillDatabase(const std::function<void()>& firstRun);

} // namespace Settings
