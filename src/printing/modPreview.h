#pragma once
// The print preview's entry point.

// Opens the preview of the diagnostics log modally and returns when it has closed. Without a
// printer page to lay the log out on it says so ("PP5") and opens nothing.
void pPreview();

// Expands the page setup's header and footer lines and frames the log's text with them
// (PrintHeaderLine, PrintFooterLine, PrintDocumentText). The lines are not drawn on the pages.
void PreparePrintLines();
