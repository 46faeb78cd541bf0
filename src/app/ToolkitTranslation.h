#pragma once
// The toolkit's own texts (the buttons of message boxes, the file, print and page dialogs) in the
// program's interface language, from the toolkit's translation files (qtbase_de.qm and the rest,
// Debian's qt6-translations-l10n), whatever language the system runs in.

#include <QString>

namespace ToolkitTranslation {

// The locale code of the toolkit's translation file for one of the five interface languages
// ("de" for German, any letter case); empty for English and any other text.
QString LocaleCode(const QString& language);

// Switches the toolkit's texts to the language: installs its translation in place of the one
// installed before, or removes that one for English. False when the language has a translation
// and its file is not found (the toolkit's texts stay English).
bool Install(const QString& language);

// The folder the translation files are looked up in: the toolkit's translations folder unless a
// test set another.
QString Folder();
void SetFolder(const QString& folder);

} // namespace ToolkitTranslation
