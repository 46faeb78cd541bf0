/*
 * Routes each message box and input box through one chain: the opening gate decides first, then
 * the current DialogResponder answers from its script, then the installed showers, and last a
 * fallback that returns the default answer. Responders form a stack through g_responder, and each
 * one keeps the one it replaced. The gate, the showers and the message box watch are process-wide
 * function objects. Each setter swaps in the new one and returns the old, so a caller can put it
 * back.
 */
#include "platform/MsgBox.h"

#include "platform/MsgBoxWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <utility>

namespace {
DialogResponder* g_responder = nullptr;
BoxShowers g_showers;
OpeningGate g_gate;

} // namespace

// Bits 0-2 pick the button set and bits 8-9 the default button. For example, vbYesNoCancel +
// vbDefaultButton2 = 259 gives kind 3 and def 1, so the result is vbNo. A kind above 5 falls back
// to OK alone, and a default past the set's last button falls back to its first, so vbOKOnly +
// vbDefaultButton3 gives vbOK.
int DefaultMsgBoxResult(int buttons) {
    const int kind = buttons & 7;
    const int def = (buttons >> 8) & 3;
    static const std::vector<std::vector<int>> order = {
        {vbOK},        {vbOK, vbCancel},   {vbAbort, vbRetry, vbIgnore}, {vbYes, vbNo, vbCancel},
        {vbYes, vbNo}, {vbRetry, vbCancel}};
    const auto& o = order[size_t(kind < 6 ? kind : 0)];
    return o[size_t(def) < o.size() ? size_t(def) : 0];
}

QString AppTitle() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Parvane") : name;
}

// Pushes this responder over the current one, and the destructor pops it, so responders must end
// in the reverse order of their creation.
DialogResponder::DialogResponder() : m_previous(g_responder) {
    g_responder = this;
}
DialogResponder::~DialogResponder() {
    g_responder = m_previous;
}
DialogResponder* DialogResponder::Current() {
    return g_responder;
}

QStringList DialogResponder::MsgBoxPrompts() const {
    QStringList out;
    for (const auto& r : m_records)
        if (r.Kind == QLatin1String("MsgBox")) out << r.Prompt;
    return out;
}

namespace {
MsgBoxWatch g_msgBoxWatch;
} // namespace

MsgBoxWatch SetMsgBoxWatch(MsgBoxWatch watch) {
    return std::exchange(g_msgBoxWatch, std::move(watch));
}

// Records the box and shows it to the watch before the script is consulted, so the watch sees
// every box even after the script has run out.
int DialogResponder::NextMsgBox(const DialogRecord& r, int defaultResult) {
    m_records.push_back(r);
    if (g_msgBoxWatch) g_msgBoxWatch(r);
    if (m_msgAnswers.empty()) return defaultResult;
    const int a = m_msgAnswers.front();
    m_msgAnswers.pop_front();
    return a;
}

QString DialogResponder::NextInput(const DialogRecord& r) {
    m_records.push_back(r);
    if (m_inputAnswers.empty()) return r.Default;
    QString a = m_inputAnswers.front();
    m_inputAnswers.pop_front();
    return a;
}

namespace {
// The answer that stands for Enter on the preset name (no path holds this character).
const QString kPresetAnswer = QStringLiteral("\x01preset");
} // namespace

void DialogResponder::AnswerFileAsPreset() {
    m_fileAnswers.push_back(kPresetAnswer);
}

// A preset answer resolves against the record: FileName "log.txt" with Default "/data" returns
// "/data/log.txt". An absolute FileName or an empty Default returns FileName unchanged, and an
// empty FileName cancels.
QString DialogResponder::NextFile(const DialogRecord& r) {
    m_records.push_back(r);
    if (m_fileAnswers.empty()) return QString();
    QString a = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    if (a != kPresetAnswer) return a;
    if (r.FileName.isEmpty()) return QString();
    if (QDir::isAbsolutePath(r.FileName) || r.Default.isEmpty()) return r.FileName;
    return QDir(r.Default).filePath(r.FileName);
}

OpeningGate SetOpeningGate(OpeningGate gate) {
    return std::exchange(g_gate, std::move(gate));
}

Opening AskOpeningGate(const DialogRecord& box, std::function<void()> showLater) {
    return g_gate ? g_gate(box, std::move(showLater)) : Opening::Now;
}

int RefusedMsgBoxResult(int buttons) {
    switch (buttons & 7) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel:
        return vbCancel;
    case vbYesNo:
        return vbNo;
    case vbAbortRetryIgnore:
        return vbAbort;
    default:
        return vbOK;
    }
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
    const QString shownTitle = title.isEmpty() ? AppTitle() : title;
    const DialogRecord record{QStringLiteral("MsgBox"), prompt, buttons, shownTitle, {}, {}, {}};
    std::function<void()> showLater;
    // Only an OK-only box can be deferred. The deferred call passes the caller's own title rather
    // than shownTitle, and it asks the gate again when it runs.
    if ((buttons & 7) == vbOKOnly) showLater = [prompt, buttons, title] { MsgBox(prompt, buttons, title); };
    switch (AskOpeningGate(record, std::move(showLater))) {
    case Opening::Later:
        return vbOK;
    case Opening::Refused:
        return RefusedMsgBoxResult(buttons);
    case Opening::Now:
        break;
    }
    if (g_responder) return g_responder->NextMsgBox(record, DefaultMsgBoxResult(buttons));

    if (g_showers.Message) return g_showers.Message(prompt, buttons, shownTitle);
    std::fprintf(stderr, "%s: %s\n", qPrintable(shownTitle), qPrintable(prompt));
    return DefaultMsgBoxResult(buttons);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    const QString shownTitle = title.isEmpty() ? AppTitle() : title;
    const DialogRecord record{QStringLiteral("InputBox"), prompt, 0, shownTitle, defaultText, {}, {}};
    // No showLater is passed, so Later is handled like Refused and the caller gets the empty text.
    if (AskOpeningGate(record) != Opening::Now) return QString();
    if (g_responder) return g_responder->NextInput(record);
    if (g_showers.Input) return g_showers.Input(prompt, shownTitle, defaultText);
    return defaultText;
}

BoxShowers SetBoxShowers(BoxShowers showers) {
    std::swap(showers, g_showers);
    return showers;
}
