#pragma once
// The page setup and what the printouts use of it. One instance, PrintSetup; Globals::Reset()
// puts it back to its start values.

#include <QString>
#include <cstdint>

struct PrintSettings {
    // The margins (whole millimetres) that every printout uses: 0 until the page setup's margin
    // rule stores them. HeaderTemplate and FooterTemplate: the page setup's header and footer
    // lines with their date and time codes; PrintHeaderLine, PrintFooterLine and
    // PrintDocumentText: what the log preview makes of them. PageOrientation (1 portrait,
    // 2 landscape) and PaperSizeCode (decimal text): the printer's, as the page setup read them.
    QString HeaderTemplate;
    QString FooterTemplate;
    QString PrintDocumentText;
    QString PrintHeaderLine;
    QString PrintFooterLine;
    QString PaperSizeCode;
    int32_t PageOrientation = 0;
    int16_t LeftMarginMM = 0;
    int16_t RightMarginMM = 0;
    int16_t TopMarginMM = 0;
    int16_t BottomMarginMM = 0;
};

extern PrintSettings PrintSetup;
