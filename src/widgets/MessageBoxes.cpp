/*
 * Shows the real boxes behind MsgBox and InputBox. InstallMessageBoxes hands the two functions
 * below to SetBoxShowers; each opens a modal Qt dialog over the active window and turns its
 * outcome back into a vb result value or the typed text.
 */
#include "widgets/MessageBoxes.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <vector>

namespace {

int ShowMessageBox(const QString& prompt, int buttons, const QString& shownTitle) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(shownTitle);
    box.setText(prompt);
    // Only the icon part of buttons picks the icon; any other value there shows no icon.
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
    // The low three bits pick a row of sets; 6 and 7 have no row and get OK alone.
    const int kind = (buttons & 7) < 6 ? (buttons & 7) : 0;
    const auto& set = sets[size_t(kind)];
    for (const auto& b : set) box.addButton(b.b);
    // Bits 8 and 9 pick the default button by its position in the row; a position past the row
    // falls back to the first button, so Yes/No with position 2 makes Yes the default.
    const size_t def = size_t((buttons >> 8) & 3);
    box.setDefaultButton(set[def < set.size() ? def : 0].b);
    const int pressed = box.exec();
    for (const auto& b : set)
        if (pressed == b.b) return b.result;
    // Closed with Escape or the title bar: Cancel where there is one, else the default.
    for (const auto& b : set)
        if (b.result == vbCancel) return vbCancel;
    return DefaultMsgBoxResult(buttons);
}

QString ShowInputBox(const QString& prompt, const QString& shownTitle, const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), shownTitle, prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    // Cancel gives a null string.
    return ok ? text : QString();
}

} // namespace

void InstallMessageBoxes() {
    SetBoxShowers({ShowMessageBox, ShowInputBox});
}
