#pragma once
// The open, save and print dialog control: the program sets title, filter, default extension
// and start folder, shows the dialog, and reads the chosen path (empty when cancelled) and the
// chosen file's name without its folder. Answered by the DialogResponder while one is installed.

#include <QObject>
#include <QString>

class CommonDialog : public QObject {
    Q_OBJECT
public:
    // Flags (add them up).
    enum : int {
        cdlOFNReadOnly = 0x1,
        cdlOFNOverwritePrompt = 0x2,
        cdlOFNHideReadOnly = 0x4,
        cdlOFNPathMustExist = 0x800,
        cdlOFNFileMustExist = 0x1000,
    };

    explicit CommonDialog(QObject* parent = nullptr) : QObject(parent) {}

    QString DialogTitle;
    QString DefaultExt; // without the dot, e.g. "xml"
    QString Filter;     // pairs "description|pattern|description|pattern"
    int FilterIndex = 1;
    QString InitDir;
    QString FileName;  // preset name in; the chosen full path out ("" when cancelled)
    QString FileTitle; // out: the chosen file's name without its folder
    int Flags = 0;

    // Show the dialog; return true when a file was chosen.
    bool ShowOpen();
    // A save dialog asks before it lets an existing file be replaced: a Yes/No box ("SBAR27",
    // the file's name, "SBAR28", a line break, "SBAR29"); No shows the dialog again with that
    // file preset, Yes returns it. Every save dialog of the program asks so, whatever Flags hold.
    // A folder of the chosen name is never offered for replacing: a box says so (the path, a line
    // break and "PV191") and the dialog shows again with that name preset.
    bool ShowSave();
    // The print dialog: true when the user chose to print.
    bool ShowPrinter();

    // The filter in the form Qt's file dialogs take.
    static QString QtFilter(const QString& filter);

private:
    bool Show(const QString& kind);
};
