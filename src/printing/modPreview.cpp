#include "printing/modPreview.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "platform/MsgBox.h"
#include "platform/RichTextBox.h"
#include "printing/frmPreview.h"
#include "printing/modPrint.h"
#include "state/Globals.h"

#include <QPrinter>

void PreparePrintLines() {
    G.PrintHeaderLine = SetPrintLine(G.HeaderTemplate);
    G.PrintFooterLine = SetPrintLine(G.FooterTemplate);
    const QString breaks = QStringLiteral("\r\n\r\n");
    G.PrintDocumentText =
        G.PrintHeaderLine + breaks + RichTextBoxText(*DiagnosticsLog()) + breaks + G.PrintFooterLine;
}

void pPreview() {
    ErrorTrap(QStringLiteral("ErrmodPreviewpPreviewHandler"), [&] {
        const QRect printable = PrintableRectTwips(*Printer());
        if (!Printer()->pageLayout().pageSize().isValid() || printable.isEmpty()) {
            MsgBox(G.LanguageTexts.Item(QStringLiteral("PP5")), vbInformation);
            return;
        }
        PreparePrintLines();
        frmPreview* preview = frmPreview::Instance();
        preview->exec();
        frmPreview::Unload();
    });
}
