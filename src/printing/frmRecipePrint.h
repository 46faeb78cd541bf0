#pragma once
// The recipe summary window: shows the device summary that the main window's Show Summary
// writes into rtbRecipe, and prints it. Modeless and sizeable, but never smaller than
// 10000 x 7000 twips: a smaller size snaps to 10000 x 7500. Sizes count as the window's outer
// size with a caption and frame (the client area plus 120 x 405 twips).
//
// Print first sets the page setup's four margin boxes to "25" (loading that dialog hidden on
// the first print of the run, whose margin rule stores the margins every printout uses), then
// asks through the print dialog ("PRN5" when cancelled) and prints the whole box with those
// margins, its columns set smaller where the page is too narrow for them.

#include "widgets/FormInstance.h"

#include <QDialog>
#include <QRect>
#include <vector>

class CommonDialog;
class QPushButton;
class QTextEdit;

class frmRecipePrint : public QDialog, public DefaultInstance<frmRecipePrint> {
    Q_OBJECT
public:
    frmRecipePrint();

    // Empties the box and sets the texts; a failure says " Error In Loading Temporary Files..".
    void Form_Load();

    // Appends text (lines ended by CR LF) to what the box shows; fields separated by tabs stand
    // in columns.
    void AppendText(const QString& text);

    void cmdPrint_Click();
    void cmdClose_Click();
    // The resize rule: nothing while minimised; the controls follow the size when it is at least
    // 10000 x 7000 twips, otherwise the window snaps to 10000 x 7500.
    void Form_Resize();

    QTextEdit* rtbRecipe = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;
    CommonDialog* cdlgRecipePrint = nullptr;

    // The frame and caption that the outer size adds to the client area, in twips.
    static constexpr int FrameWidthTwips = 120;
    static constexpr int FrameHeightTwips = 405;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    // Lays the controls out in proportion to the client area's size against the design size.
    void ResizeControls();

    struct Placed {
        QWidget* Control;
        QRect Design; // pixels in the design client area
    };
    std::vector<Placed> m_design;
    bool m_resizing = false;
};
