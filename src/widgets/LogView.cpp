#include "widgets/LogView.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "platform/AppFolder.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "widgets/CommonDialog.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The plain-text layout, told a colour change as the change of one block that it is. Qt's layout
// takes the characters of a format change twice (as removed and as added): for the colour that
// AddTextToBox gives a new last line the span then reaches past the end of the box, the change
// looks like one across blocks, and the whole view is repainted for a line that is not in view.
class LogLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override {
        if (charsRemoved == charsAdded && charsAdded > 0) {
            const QTextBlock block = document()->findBlock(from);
            if (block.isValid() && from + charsAdded <= block.position() + block.length()) {
                QPlainTextDocumentLayout::documentChanged(from, 0, charsAdded);
                return;
            }
        }
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }
};

} // namespace

void ShowBoxIn(QPlainTextEdit* view, QTextDocument* box) {
    // The rich-text layout would lay the whole box out again when the view opens and when a line
    // is added after it; the plain-text layout lays out the lines in view only, and repaints only
    // what a change touches in view.
    if (!dynamic_cast<LogLayout*>(box->documentLayout())) box->setDocumentLayout(new LogLayout(box));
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
