#pragma once
// The print preview of the diagnostics log: the log as it falls on the pages of the run's
// printer inside the page-setup margins, one page at a time, at five zoom levels with scroll
// bars, and printed from here. Opened modally by pPreview (modPreview).
//
// The log is laid out once: when the window loads, as far as its first pages (the whole of a
// short log); the rest of a long log is laid out a slice at a time while the window shows and
// takes the user's input, the page list and the status panel counting the pages found so far and
// the share laid out. Showing a page draws it from that layout on the page picture (PicX, the
// printable page at 15 twips to the pixel) and makes the five zoom pictures (Pic1 to Pic5) from
// it, so a page change never lays out the pages before it and a zoom change only shows another
// picture. The preview's drawing rectangle is the one the printout uses, so its pages are the
// printout's.
//
// Zoom levels follow the zoom list: 1 "150" (the page's area times 150/57), 2 "57" (the page's
// own size), 3 "75", 4 "50", 5 "25" (that many 57ths of the page's width and height).

#include "widgets/FormInstance.h"

#include <QDialog>
#include <QImage>
#include <array>
#include <cstdint>
#include <memory>

class CommonDialog;
class PictureBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class RichTextPages;
class StatusBar;

class frmPreview : public QDialog, public DefaultInstance<frmPreview> {
    Q_OBJECT
public:
    frmPreview();
    ~frmPreview() override;

    // Lays the log out, counts its pages, draws page 1 and its zoom pictures and opens at "25".
    void Form_Load();

    // Lays the log out for the printer's page and the margins, as far as its first pages; returns
    // the pages counted. The rest of a long log is laid out while events run (Counting).
    int32_t PageCtnProc();
    // True while the rest of a long log is still being laid out and its pages counted.
    bool Counting() const;
    // Draws page (from 1; beyond the last draws the last) on the page picture PicX.
    void FormPreviewPage(int32_t page);
    // Enables Prev Page and Next Page for the current page.
    void setPageButtons();
    // The print dialog, the checks and the question before the log is printed.
    void DocPrintProc();

    // Makes the zoom picture of level (1 to 5) from the page picture; false ("PRN2") on failure.
    bool MakeSizes(int level);
    // Shows the picture of ZoomLevel and hides the others (that one too while HideZoomPicture).
    void ChangePreview();
    // Fits the scroll bars and the viewport to the window and sets the scroll ranges.
    void resizeME();
    void vScroll();
    void hScroll();

    void cboPageNo_Click();
    void cmdPrevPage_Click();
    void cmdNextPage_Click();
    void cmdPrint_Click();
    void cmdClose_Click();
    void cboScale_Click();
    void cmdZoomIn_Click();
    void cmdZoomOut_Click();

    // The zoom picture of level 1 to 5; nullptr for any other level.
    PictureBox* ZoomPicture(int level) const;
    // The outer size in twips of the zoom picture of level 1 to 5.
    QSize ZoomSizeTwips(int level) const;

    int32_t PageCount = 0;
    int32_t ZoomLevel = 0;
    bool HideZoomPicture = false;

    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdNextPage = nullptr;
    QPushButton* cmdPrevPage = nullptr;
    QPushButton* cmdZoomIn = nullptr;
    QPushButton* cmdZoomOut = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblScale = nullptr;
    QComboBox* cboScale = nullptr;
    QLabel* lblPageNo = nullptr;
    QComboBox* cboPageNo = nullptr;
    QFrame* PicZ = nullptr;
    PictureBox* PicX = nullptr;
    PictureBox* Pic1 = nullptr;
    PictureBox* Pic2 = nullptr;
    PictureBox* Pic3 = nullptr;
    PictureBox* Pic4 = nullptr;
    PictureBox* Pic5 = nullptr;
    PictureBox* picP = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    StatusBar* stBar = nullptr;
    CommonDialog* cdlgPreview = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void SetZoomButtons();
    // Lays out the next slice of a long log and shows the pages it found.
    void CountMore();
    void ShowPageTotal();
    void SelectPageEntry(int index);
    void SelectScaleEntry(const QString& text);

    std::unique_ptr<RichTextPages> m_pages;
    QTimer* m_counting = nullptr;
    QImage m_page;
    std::array<QSize, 5> m_zoomTwips{};
};
