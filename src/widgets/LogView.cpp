#include "widgets/LogView.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "platform/AppFolder.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "widgets/CommonDialog.h"

#include <QPaintEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <optional>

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

// The log's vertical scroll bar, painted again after a change of its range only when that changes
// what it shows. A long log grows by a line without moving or resizing the handle (it stands at
// its least length at the top), and Qt would otherwise paint the whole bar for every line.
class LogScrollBar : public QScrollBar {
public:
    LogScrollBar() : QScrollBar(Qt::Vertical) {}

protected:
    void sliderChange(SliderChange change) override {
        if (change == SliderRangeChange && m_shown && *m_shown == Current()) return;
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* event) override {
        // Only a paint of the whole bar shows one look everywhere.
        if (event->rect().contains(rect()))
            m_shown = Current();
        else
            m_shown.reset();
        QScrollBar::paintEvent(event);
    }

private:
    // What the range decides in the picture: the handle, and the ends that the value stands at.
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look Current() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }
    std::optional<Look> m_shown;
};

} // namespace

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
    // is added after it; the plain-text layout lays out the lines in view only, and repaints only
    // what a change touches in view.
    if (!dynamic_cast<LogLayout*>(box->documentLayout())) box->setDocumentLayout(new LogLayout(box));
    view->setDocument(box);
    if (!dynamic_cast<LogScrollBar*>(view->verticalScrollBar())) view->setVerticalScrollBar(new LogScrollBar);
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
