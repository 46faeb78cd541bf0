/*
 * Keeps at most one toolkit translator installed at a time, held in a function-local static so
 * that Install can remove the previous translator before adding the next. LocaleCode turns the
 * interface language into the suffix of a qtbase_ file, Folder chooses where that file is looked
 * up, and Install combines the two.
 */
#include "app/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace ToolkitTranslation {

namespace {

QString& FolderSetting() {
    static QString folder;
    return folder;
}

// Owns the installed translator so that it outlives Install. It is deleted only after
// QCoreApplication::removeTranslator has stopped the application from using it.
std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QString LocaleCode(const QString& language) {
    struct Code {
        const char* language;
        const char* code;
    };
    static constexpr Code codes[] = {
        {"French", "fr"}, {"German", "de"}, {"Italian", "it"}, {"Spanish", "es"}};
    for (const Code& c : codes)
        if (language.compare(QLatin1String(c.language), Qt::CaseInsensitive) == 0)
            return QLatin1String(c.code);
    return {};
}

QString Folder() {
    const QString& folder = FolderSetting();
    return folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
}

void SetFolder(const QString& folder) {
    FolderSetting() = folder;
}

bool Install(const QString& language) {
    std::unique_ptr<QTranslator>& installed = Installed();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString code = LocaleCode(language);
    // English or an unknown name: the old translator is already removed, so the toolkit falls back
    // to its built-in English texts.
    if (code.isEmpty()) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + code, Folder())) return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace ToolkitTranslation
