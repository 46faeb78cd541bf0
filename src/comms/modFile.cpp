/*
 * Keeps a process-wide diagnostics log document, created on first use and parented to the
 * application object, and appends coloured lines to text documents. It also saves a document or a
 * text to a file, checks folders, and formats the times, dates and counts written into log lines.
 * AddTextToBox and DirExists run under ErrorTrap. SaveBoxToFile reports failure through its error
 * text, and SaveTextFile shows a box only when ShowErrorBoxes is 1.
 */
#include "comms/modFile.h"

#include "core/modErrorHandling.h"
#include "platform/AppFolder.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "platform/RichTextBox.h"
#include "platform/WholeFile.h"
#include "state/Globals.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// QPointer becomes null if the document is destroyed, so DiagnosticsLog then makes a new one
// instead of returning a dangling pointer.
QPointer<QTextDocument> g_log;

// Length of a text once CR LF pairs count as one line break, as the document stores them.
qsizetype DocumentLength(QStringView text) {
    // For example, "a\r\nb" has 4 characters but a length of 3; only a CR directly followed by LF
    // is merged.
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'\r' && text[i + 1] == u'\n') --n;
    return n;
}

// Writes bytes to path whole or not at all; the failure text in *error.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString* error) {
    return WholeFile::Write(path, bytes, error);
}

} // namespace

QTextDocument* DiagnosticsLog() {
    if (!g_log) {
        g_log = new QTextDocument(QCoreApplication::instance());
        g_log->setObjectName(QStringLiteral("DiagnosticsLog"));
        g_log->setUndoRedoEnabled(false); // the log only grows; keep no history of it
    }
    return g_log.data();
}

void AddTextToBox(QTextDocument* box, const QString& text, uint32_t colour) {
    ErrorTrap(QStringLiteral("ErrmodFileAddTextToBoxHandler"), [&] {
        if (!box) ThrowRuntimeError(Err::ObjectRequired, QStringLiteral("AddTextToBox"));
        qsizetype first = 0, last = text.size();
        while (first < last && text[first] == u' ') ++first;
        while (last > first && text[last - 1] == u' ') --last;
        const qsizetype n = last - first;

        // The new line takes the format of the box's last character, then its own colour on
        // its last n characters (counted as the text counts them, CR LF being two).
        QTextCursor cursor(box);
        cursor.movePosition(QTextCursor::End);
        // The break comes before the text, so each call starts a new line, even for an empty text.
        cursor.insertText(QStringLiteral("\r\n") + text);
        // For example, "x\r\ny" with no spaces gives n = 4 and left(0), so coloured = 3 - 0 = 3,
        // which is the whole line as the document stores it.
        const qsizetype coloured =
            DocumentLength(text) - DocumentLength(QStringView(text).left(text.size() - n));
        if (coloured > 0) {
            // Moving left with KeepAnchor selects the coloured characters back from the end;
            // mergeCharFormat changes only the foreground and keeps the rest of the format.
            cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(coloured));
            QTextCharFormat format;
            format.setForeground(BgrColor(colour));
            cursor.mergeCharFormat(format);
        }
    });
}

bool SaveBoxToFile(QTextDocument* box, const QString& path, QString* error) {
    if (!box) {
        if (error) *error = RuntimeErrorText(Err::ObjectRequired);
        return false;
    }
    // A name ending in ".txt", in any letter case, saves plain text as UTF-8; any other name saves
    // RTF bytes.
    return path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)
               ? WriteWhole(path, RichTextBoxText(*box).toUtf8(), error)
               : WriteWhole(path, RichTextBoxRtf(*box), error);
}

bool SaveTextFile(const QString& text, const QString& path) {
    QString error;
    if (WriteWhole(path, text.toUtf8(), &error)) return true;
    // The failure text is collected but not shown; the box appears only when ShowErrorBoxes is 1.
    if (G.ShowErrorBoxes == 1) MsgBox(QStringLiteral("Error InErrmodFileSaveTextFileHandler "));
    return false;
}

bool DirExists(const QString& path) {
    bool exists = false;
    ErrorTrap(QStringLiteral("ErrmodFileDirExistsHandler"), [&] {
        const QString p = AppFolder::Slashes(path);
        // A path that is empty after slash normalisation gives false without being resolved.
        if (p.isEmpty()) return;
        exists = QFileInfo(AppFolder::Resolve(p)).isDir();
    });
    return exists;
}

namespace {
QString TimeText(const QTime& time) {
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // If the locale's short time format has no seconds, "mm" becomes "mm:ss", so "HH:mm" turns
    // into "HH:mm:ss".
    if (!format.contains(QLatin1Char('s'))) format.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return locale.toString(time, format);
}
} // namespace

QString LogDateText(const QDate& date, const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // The lookarounds match only a lone "yy", so "dd/MM/yy" becomes "dd/MM/yyyy" while an existing
    // "yyyy" stays as it is.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

QString LogTime() {
    return TimeText(QTime::currentTime());
}

QString LogDateTime() {
    const QDateTime now = QDateTime::currentDateTime();
    return LogDateText(now.date(), QLocale::system()) + QLatin1Char(' ') + TimeText(now.time());
}

// For example, done 12 and failed 3 give the key's text, then " 12   ", then the text of "PV303",
// then " 3".
QString CountLine(const char* key, int32_t done, int32_t failed) {
    return LanguageText(key) + QStringLiteral(" %1   ").arg(done) + LanguageText("PV303") +
           QStringLiteral(" %1").arg(failed);
}
