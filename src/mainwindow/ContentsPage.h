#pragma once
// The main window's Contents page: the links to the four other pages (a picture and a title
// each, underlined by a line while the mouse is over it), the splash picture and the line that
// says where a link leads. A click on a link is the main window's page command.

#include <QFrame>

class ClickLabel;
class ImageBox;
class Line;
class QLabel;
class frmMain;

class ContentsPage : public QFrame {
public:
    // The page of the main window; Build makes its controls.
    explicit ContentsPage(frmMain& main);
    void Build();
    void SetCaptions();

    ClickLabel* lblContentsBack = nullptr;
    ImageBox* imgConfigWizard = nullptr;
    ClickLabel* lblContentsOne = nullptr;
    Line* Line1 = nullptr;
    ImageBox* imgExpertView = nullptr;
    ClickLabel* lblContentsTwo = nullptr;
    Line* Line2 = nullptr;
    ImageBox* imgDiagnostics = nullptr;
    ClickLabel* lblContentsThree = nullptr;
    Line* Line3 = nullptr;
    ImageBox* imgManageDeviceDrivers = nullptr;
    ClickLabel* lblContentsFour = nullptr;
    Line* Line4 = nullptr;
    QLabel* lblContentsPopUp = nullptr;
    ImageBox* picMainContents = nullptr;

    // The mouse over link 1 to 4 underlines it and says where it leads; over the page's
    // background it takes the lines away.
    void lblContentsLink_MouseMove(int link);
    void lblContentsBack_MouseMove();

private:
    frmMain& m_main;
};
