#include "widgets/LogView.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "platform/AppFolder.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "widgets/CommonDialog.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {
std::function<QPlainTextEdit*()>& LogViewReader() {
    static std::function<QPlainTextEdit*()> reader;
    return reader;
}
} // namespace

QPlainTextEdit* DiagnosticsLogView() {
    return LogViewReader() ? LogViewReader()() : nullptr;
}

void SetDiagnosticsLogViewReader(std::function<QPlainTextEdit*()> reader) {
    LogViewReader() = std::move(reader);
}

void ShowBoxIn(QPlainTextEdit* view, QTextDocument* box) {
    // The rich-text layout would lay the whole box out again when the view opens and when a line
    // is added after it; the plain-text layout lays out the lines in view only.
    if (!qobject_cast<QPlainTextDocumentLayout*>(box->documentLayout()))
        box->setDocumentLayout(new QPlainTextDocumentLayout(box));
    view->setDocument(box);
    // An emptied box (clear() reports its change while it still walks the box's cursors) has
    // every cursor at 0 already: replacing the view's cursor then would free one of them.
    QObject::connect(box, &QTextDocument::contentsChanged, view, [view, box] {
        if (box->isEmpty()) return;
        QTextCursor c = view->textCursor();
        if (c.position() == 0 && !c.hasSelection()) return;
        c.setPosition(0);
        view->setTextCursor(c);
    });
}

void AddTextToBox(QTextEdit* box, const QString& text, uint32_t colour) {
    AddTextToBox(box ? box->document() : nullptr, text, colour);
    if (box) box->moveCursor(QTextCursor::Start);
}

void SaveFileAs(QTextDocument* box, CommonDialog& dialog) {
    ErrorTrap(QStringLiteral("ErrmodFileSaveFileAsHandler"), [&] {
        dialog.DialogTitle = LanguageText("PV304");
        dialog.InitDir = AppFolder::Join(QStringLiteral("Log_Reports")) + QLatin1Char('/');
        dialog.Filter = QStringLiteral("Text Files (*.txt)|*.txt|RTF Files (*.rtf)|*.rtf");
        dialog.DefaultExt = QStringLiteral("txt");
        dialog.FileName.clear(); // no name of another save is offered
        if (!dialog.ShowSave()) return;
        const QString path = dialog.FileName;
        QString error;
        if (!SaveBoxToFile(box, path, &error))
            MsgBox(LanguageText("PV305") + QStringLiteral(" %1: %2").arg(path, error), vbExclamation);
    });
}
