/*
 * Builds the text the print preview shows and opens the preview. pPreview first checks that the
 * printer has a valid page size and a non-empty printable area. It then calls PreparePrintLines,
 * which fills the three print fields of PrintSetup, and only after that shows the preview form
 * modally. The form is unloaded once exec returns.
 */
#include "printing/modPreview.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "platform/MsgBox.h"
#include "platform/RichTextBox.h"
#include "printing/PrintSettings.h"
#include "printing/frmPreview.h"
#include "printing/modPrint.h"
#include "state/Globals.h"

#include <QPrinter>

void PreparePrintLines() {
    PrintSetup.PrintHeaderLine = SetPrintLine(PrintSetup.HeaderTemplate);
    PrintSetup.PrintFooterLine = SetPrintLine(PrintSetup.FooterTemplate);
    // Each "\r\n" pair ends a line, so two of them leave one blank line between the header, the
    // log text and the footer.
    const QString breaks = QStringLiteral("\r\n\r\n");
    PrintSetup.PrintDocumentText = PrintSetup.PrintHeaderLine + breaks + RichTextBoxText(*DiagnosticsLog()) +
                                   breaks + PrintSetup.PrintFooterLine;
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
