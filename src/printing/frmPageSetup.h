#pragma once
// The page-setup dialog. It holds the page geometry of every printout: the printer's paper name,
// the orientation, four margins in millimetres with a thumbnail of the page, and a header and a
// footer line. No command shows it; the recipe summary's Print loads it hidden by setting its
// margin boxes, and its margin rule then stores the margins that all printing uses. Once loaded
// it stays loaded for the rest of the run.
//
// Setting a margin box's text, from code or by typing, runs the margin rule for its side
// (makeThumb): the margin is stored in whole millimetres; a value above about 35 % of the paper
// is reported (panel 1 of the status bar, or a box for the bottom margin) and capped. The rule
// computes in 32 bits, so no box value overflows it.

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

#include <QDialog>
#include <cstdint>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

class frmPageSetup : public FixedDialog, public DefaultInstance<frmPageSetup> {
    Q_OBJECT
public:
    frmPageSetup();

    // Reads the printer's orientation and paper, sizes and centres the thumbnail, sets the
    // captions and puts the stored margins into the boxes (each running the margin rule).
    void Form_Load();

    // The margin rule for one side: "Left", "Right", "Top" or "Bottom".
    void makeThumb(const QString& marg);

    void optPortrait_Click();
    void optLandscape_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The paper in whole millimetres (twips / 57, halves to even) in the current orientation.
    int32_t pWidth = 0;
    int32_t pHeight = 0;

    QTabWidget* sstMain = nullptr;
    QLabel* lblSize = nullptr;
    QFrame* picThumb = nullptr;
    QWidget* shpMarg = nullptr;
    QWidget* imgText = nullptr;
    QFrame* picShadow = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtLeftMargin = nullptr;
    QLineEdit* txtRightMargin = nullptr;
    QLineEdit* txtTopMargin = nullptr;
    QLineEdit* txtBottomMargin = nullptr;
    QLabel* lblLeftMargin_1 = nullptr;
    QLabel* lblRightMargin = nullptr;
    QLabel* lblTopMargin = nullptr;
    QLabel* lblBottomMargin = nullptr;
    QWidget* UpDown1 = nullptr;
    QWidget* UpDown2 = nullptr;
    QWidget* UpDown3 = nullptr;
    QWidget* UpDown4 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QRadioButton* optPortrait = nullptr;
    QRadioButton* optLandscape = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* txtHeader = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* txtFooter = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The orientation buttons: the thumbnail, the printer, the stored orientation and paper, and
    // every margin rule again.
    void TurnPaper(bool landscape);
    void SetThumbSize(bool landscape);
    void CentreThumb();
    void ReadPaperSize();
    void ShowPaperName(int code);
};
