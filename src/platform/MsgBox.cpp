#include "platform/MsgBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {
DialogResponder* g_responder = nullptr;

int DefaultResult(int buttons) {
    const int kind = buttons & 7;
    const int def = (buttons >> 8) & 3;
    static const std::vector<std::vector<int>> order = {
        {vbOK},        {vbOK, vbCancel},   {vbAbort, vbRetry, vbIgnore}, {vbYes, vbNo, vbCancel},
        {vbYes, vbNo}, {vbRetry, vbCancel}};
    const auto& o = order[size_t(kind < 6 ? kind : 0)];
    return o[size_t(def) < o.size() ? size_t(def) : 0];
}
} // namespace

QString AppTitle() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Parvane") : name;
}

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

int DialogResponder::NextMsgBox(const DialogRecord& r, int defaultResult) {
    m_records.push_back(r);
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

QString DialogResponder::NextFile(const DialogRecord& r) {
    m_records.push_back(r);
    if (m_fileAnswers.empty()) return QString();
    QString a = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return a;
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
    const QString shownTitle = title.isEmpty() ? AppTitle() : title;
    if (g_responder)
        return g_responder->NextMsgBox({QStringLiteral("MsgBox"), prompt, buttons, shownTitle, {}, {}, {}},
                                       DefaultResult(buttons));

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(shownTitle);
    box.setText(prompt);
    switch (buttons & 0x70) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct B {
        QMessageBox::StandardButton b;
        int result;
    };
    static const std::vector<std::vector<B>> sets = {
        {{QMessageBox::Ok, vbOK}},
        {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}},
        {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}},
        {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}},
        {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}},
        {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}};
    const int kind = (buttons & 7) < 6 ? (buttons & 7) : 0;
    const auto& set = sets[size_t(kind)];
    for (const auto& b : set) box.addButton(b.b);
    const size_t def = size_t((buttons >> 8) & 3);
    box.setDefaultButton(set[def < set.size() ? def : 0].b);
    const int pressed = box.exec();
    for (const auto& b : set)
        if (pressed == b.b) return b.result;
    // Closed with Escape or the title bar: Cancel where there is one, else the default.
    for (const auto& b : set)
        if (b.result == vbCancel) return vbCancel;
    return DefaultResult(buttons);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    const QString shownTitle = title.isEmpty() ? AppTitle() : title;
    if (g_responder)
        return g_responder->NextInput(
            {QStringLiteral("InputBox"), prompt, 0, shownTitle, defaultText, {}, {}});
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), shownTitle, prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}
