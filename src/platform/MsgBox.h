#pragma once
// Message boxes and the input box. The program asks through MsgBox and InputBox; tests install
// a DialogResponder that answers every box from a script and records what was asked.
//
// This layer shows nothing itself: the widget layer installs the real boxes at start
// (widgets/MessageBoxes.h). Without a responder and without installed boxes, a message box
// returns its default button (its prompt goes to standard error) and an input box its default
// text.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

// Buttons and icon of a message box (add them up).
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};

// The button a message box was closed with.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

// The application's title, shown by boxes that give none.
QString AppTitle();

// Shows a message box and returns the button pressed. An empty title shows the application's.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

// Asks for a line of text. Returns the text, or the empty text when cancelled.
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());

// The button a message box with these buttons returns when closed without a choice.
int DefaultMsgBoxResult(int buttons);

// What shows the boxes while no responder answers them (the title is the one shown, never empty).
struct BoxShowers {
    std::function<int(const QString& prompt, int buttons, const QString& title)> Message;
    std::function<QString(const QString& prompt, const QString& title, const QString& defaultText)> Input;
};
// Installs the showers; returns the ones installed before.
BoxShowers SetBoxShowers(BoxShowers showers);

// One box or dialog that the program showed while a responder was installed.
struct DialogRecord {
    QString Kind; // "MsgBox", "InputBox", "Open", "Save", "Print"
    QString Prompt;
    int Buttons = 0;
    QString Title;
    QString Default;  // InputBox default, or the file dialog's InitDir
    QString Filter;   // file dialogs
    QString FileName; // file dialogs: the name preset by the program
};

// Whether a box or dialog may open now. Every message box, input box and file or print dialog of
// the program asks the installed gate first (the widget layer installs one at start: no box
// opens inside a wait on the device). Now: it opens. Later: an information box (OK alone) is
// shown by showLater once it may open, and the caller goes on at once as after OK. Refused: it
// does not open, and the caller gets the answer of its Cancel (RefusedMsgBoxResult, an empty
// text, no file chosen). While no gate is installed every box opens now.
enum class Opening { Now, Later, Refused };
using OpeningGate = std::function<Opening(const DialogRecord& box, std::function<void()> showLater)>;
// Installs the gate (an empty one removes it) and returns the one it replaces.
OpeningGate SetOpeningGate(OpeningGate gate);
// Asks the installed gate about box; showLater is given only where the box may be shown later.
Opening AskOpeningGate(const DialogRecord& box, std::function<void()> showLater = {});
// The answer of a refused message box: its Cancel, else its No, else Abort, else OK.
int RefusedMsgBoxResult(int buttons);

// Answers the program's boxes and dialogs from a script, in order, and records every one.
// With an empty script a message box returns its default button, an input box its default
// text, and a file dialog is cancelled. While one is installed no real window opens.
class DialogResponder {
public:
    DialogResponder();
    ~DialogResponder();
    DialogResponder(const DialogResponder&) = delete;
    DialogResponder& operator=(const DialogResponder&) = delete;

    void AnswerMsgBox(int result) { m_msgAnswers.push_back(result); }
    void AnswerInput(const QString& text) { m_inputAnswers.push_back(text); }
    // The path the next open or save dialog returns; "" cancels it.
    void AnswerFile(const QString& path) { m_fileAnswers.push_back(path); }
    // The next open or save dialog returns what Enter would accept: the name the program
    // preset, in the start folder unless it is a full path; "" (cancelled) when none was preset.
    void AnswerFileAsPreset();

    const std::vector<DialogRecord>& Records() const { return m_records; }
    // The prompts of the message boxes shown so far.
    QStringList MsgBoxPrompts() const;
    void Clear() { m_records.clear(); }

    static DialogResponder* Current();

    // Used by the dialog layer.
    int NextMsgBox(const DialogRecord& r, int defaultResult);
    QString NextInput(const DialogRecord& r);
    QString NextFile(const DialogRecord& r);

private:
    std::deque<int> m_msgAnswers;
    std::deque<QString> m_inputAnswers;
    std::deque<QString> m_fileAnswers;
    std::vector<DialogRecord> m_records;
    DialogResponder* m_previous = nullptr;
};
