#pragma once
// Find in the diagnostics log: a small modeless dialog. Find selects the first match of the
// search text in the log; Find Next the next one after the last match (LogSearchPosition), and
// after the last one it says "SE5" and starts again from the top. The search ignores letter
// case and matches parts of words; the text is taken without blanks at its ends. Positions are
// the log document's (a line break counts one). The match is selected in the main window's
// rtbDiagnostics, when that is loaded, and scrolled into view.

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class frmSearch : public FixedDialog, public DefaultInstance<frmSearch> {
    Q_OBJECT
public:
    frmSearch();

    void Form_Load();

    void cmdOK_Click();        // Find
    void cmdHighlight_Click(); // Find Next
    void cmdCancel_Click();

    // The first match of text in the log at or after position; -1 when there is none (an
    // empty text, or a position beyond the end of the log, finds nothing).
    static int32_t FindInLog(const QString& text, int32_t position);

    QLabel* lblHeading = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdHighlight = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void reject() override;

private:
    void SelectInLog(int32_t start, int32_t length);
    void FocusLog();
};
