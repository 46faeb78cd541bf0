/*
 * Searches the diagnostics log for the text typed in the box and selects each hit in the log view.
 * Find searches from the start of the log. Find Next resumes from SearchState.LogSearchPosition,
 * which each hit sets to just past itself and each miss resets to 0. After a search, focus goes to
 * the log and the dialog is brought back to the front. A search that finds nothing shows "SE5".
 */
#include "printing/frmSearch.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "printing/FormUnload.h"
#include "printing/LogSearch.h"
#include "widgets/LogView.h"
#include "widgets/WindowKit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Creates a named control at a twips rectangle and sets its text.
template <class W>
W* Make(QWidget* parent, const char* name, const char* text, int left, int top, int width, int height) {
    auto* w = MakeControl<W>(parent, name, left, top, width, height);
    w->setText(QString::fromLatin1(text));
    return w;
}

QPlainTextEdit* LogView() {
    return DiagnosticsLogView();
}

} // namespace

frmSearch::frmSearch() : FixedDialog(MainWindowOwner(), "frmSearch", 4380, 1725) {
    setWindowTitle(QStringLiteral("Search In The Log File"));
    setFont(MakeFont("Tahoma", 8.25));

    lblHeading = Make<QLabel>(this, "lblHeading", "Enter Your Search Text Here", 120, 120, 3015, 375);
    txtSearch = Make<QLineEdit>(this, "txtSearch", "", 360, 480, 3735, 375);
    cmdHighlight = Make<QPushButton>(this, "cmdHighlight", "Find &Next", 360, 1080, 1335, 495);
    cmdOK = Make<QPushButton>(this, "cmdOK", "&Find", 1920, 1080, 1095, 495);
    cmdCancel = Make<QPushButton>(this, "cmdCancel", "&Cancel", 3120, 1080, 1140, 495);
    // Find Next stays disabled until a Find succeeds, because it resumes from the position that
    // Find stores.
    cmdHighlight->setEnabled(false);
    for (QPushButton* b : {cmdHighlight, cmdOK, cmdCancel}) b->setAutoDefault(false);

    connect(cmdOK, &QPushButton::clicked, this, &frmSearch::cmdOK_Click);
    connect(cmdHighlight, &QPushButton::clicked, this, &frmSearch::cmdHighlight_Click);
    connect(cmdCancel, &QPushButton::clicked, this,
            Trapped("ErrfrmSearchcmdCancelClickHandler", this, &frmSearch::cmdCancel_Click));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSearch::Form_Load() {
    ErrorTrap(QStringLiteral("ErrfrmSearchFormLoadHandler"), [&] {
        cmdHighlight->setText(Caption("SE3"));
        cmdOK->setText(Caption("SE2"));
        cmdCancel->setText(Caption("COMM2"));
        lblHeading->setText(Caption("SE1"));
        setWindowTitle(Caption("HEAD4"));
    });
}

int32_t frmSearch::FindInLog(const QString& text, int32_t position) {
    QTextDocument* log = DiagnosticsLog();
    // The search gives -1 for empty text or for a position outside 0 to characterCount() - 1.
    if (text.isEmpty() || position < 0 || position > log->characterCount() - 1) return -1;
    const QTextCursor found = log->find(text, position);
    // A null cursor means no match; otherwise the selection starts at the match.
    return found.isNull() ? -1 : int32_t(found.selectionStart());
}

void frmSearch::FocusLog() {
    if (QPlainTextEdit* view = LogView()) view->setFocus();
}

void frmSearch::SelectInLog(int32_t start, int32_t length) {
    QPlainTextEdit* view = LogView();
    if (!view) return;
    QTextCursor c(view->document());
    // The anchor is set at the start, and the position then moves to start + length with
    // KeepAnchor, so exactly the match is selected.
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    view->setTextCursor(c);
    view->ensureCursorVisible();
    view->viewport()->update();
}

void frmSearch::cmdOK_Click() {
    ErrorTrap(QStringLiteral("ErrfrmSearchcmdOKClickHandler"), [&] {
        FocusLog();
        // The text is trimmed, so text made only of spaces counts as empty and FindInLog returns
        // -1.
        const QString text = txtSearch->text().trimmed();
        const int32_t p = FindInLog(text, 0);
        if (p < 0) {
            MsgBox(Caption("SE5"), vbExclamation);
            return;
        }
        // The stored position is just past the hit, so Find Next cannot find the same hit again.
        // For example, "abc" found at 10 stores 13.
        SearchState.LogSearchPosition = p + int32_t(text.size());
        SelectInLog(p, int32_t(text.size()));
        cmdHighlight->setEnabled(true);
        // The dialog comes back to the front because FocusLog moved the focus to the log view.
        raise();
        activateWindow();
    });
}

void frmSearch::cmdHighlight_Click() {
    ErrorTrap(QStringLiteral("ErrfrmSearchcmdHighlightClickHandler"), [&] {
        FocusLog();
        const QString text = txtSearch->text().trimmed();
        // Empty text is checked here because FindInLog would return -1, and the miss branch would
        // then reset the position.
        if (text.isEmpty()) {
            // Nothing to look for: the position is kept.
            MsgBox(Caption("SE5"), vbExclamation);
            raise();
            return;
        }
        const int32_t p = FindInLog(text, SearchState.LogSearchPosition);
        if (p < 0) {
            // After a miss the position goes back to 0, so the next Find Next starts again from
            // the beginning of the log.
            SearchState.LogSearchPosition = 0;
            MsgBox(Caption("SE5"), vbExclamation);
        } else {
            SearchState.LogSearchPosition = p + int32_t(text.size());
            SelectInLog(p, int32_t(text.size()));
        }
        raise();
        activateWindow();
    });
}

void frmSearch::cmdCancel_Click() {
    UnloadFromHandler(this);
}

// Escape and the window's close unload the dialog, the same as Cancel does.
void frmSearch::reject() {
    UnloadFromHandler(this);
}
