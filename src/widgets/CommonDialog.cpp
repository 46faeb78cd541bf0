#include "widgets/CommonDialog.h"

#include "platform/MsgBox.h"
#include "state/Globals.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

QString CommonDialog::QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        out << (desc.contains(QLatin1Char('(')) ? desc
                                                : desc + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

bool CommonDialog::Show(const QString& kind) {
    // The extension may be given as "xml", ".xml" or "*.xml"; a typed name gets ".xml".
    QString ext = DefaultExt;
    while (ext.startsWith(QLatin1Char('*')) || ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    QString path;
    const DialogRecord record{kind, {}, Flags, DialogTitle, InitDir, Filter, FileName};
    if (AskOpeningGate(record) != Opening::Now) {
        // Not opened (inside a wait on the device): as cancelled.
    } else if (auto* r = DialogResponder::Current()) {
        path = r->NextFile(record);
        if (!path.isEmpty() && !ext.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + ext;
    } else {
        QFileDialog dlg(QApplication::activeWindow(), DialogTitle, InitDir, QtFilter(Filter));
        dlg.setAcceptMode(kind == QLatin1String("Save") ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(kind == QLatin1String("Save") ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!ext.isEmpty()) dlg.setDefaultSuffix(ext);
        // A save asks its own question about an existing file (ShowSave), in the program's texts.
        if (kind == QLatin1String("Save")) dlg.setOption(QFileDialog::DontConfirmOverwrite);
        if (!FileName.isEmpty()) dlg.selectFile(FileName);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            path = dlg.selectedFiles().first();
    }
    FileName = path;
    FileTitle = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    return !path.isEmpty();
}

bool CommonDialog::ShowOpen() {
    return Show(QStringLiteral("Open"));
}
bool CommonDialog::ShowSave() {
    for (;;) {
        if (!Show(QStringLiteral("Save"))) return false;
        const QFileInfo chosen(FileName);
        if (chosen.isDir()) {
            // No file can replace a folder: said at once, and the dialog shows again.
            MsgBox(FileName + QStringLiteral("\r\n") + LanguageText("PV191"), vbExclamation);
            continue;
        }
        if (!chosen.exists()) return true;
        const QString question = LanguageText("SBAR27") + FileTitle + LanguageText("SBAR28") +
                                 QStringLiteral("\r\n") + LanguageText("SBAR29");
        if (MsgBox(question, vbYesNo) != vbNo) return true;
        // No: the dialog again, with the chosen file preset (FileName holds its path).
    }
}

bool CommonDialog::ShowPrinter() {
    if (AskOpeningGate({QStringLiteral("Print"), DialogTitle, Flags, DialogTitle, {}, {}, {}}) !=
        Opening::Now)
        return false;
    if (auto* r = DialogResponder::Current())
        return r->NextMsgBox({QStringLiteral("Print"), DialogTitle, Flags, DialogTitle, {}, {}, {}}, vbOK) ==
               vbOK;
    return true;
}
