#pragma once
// The about box: the program's version framed by two texts of the current language, a notice
// line, the header and about pictures the settings name (drawn pictures of its own while those
// do not load), and the help index.

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public FixedDialog, public DefaultInstance<frmAbout> {
    Q_OBJECT
public:
    frmAbout();
    // Places the box over the main window, sets the texts and then the two pictures.
    void Form_Load();

    void cmdOK_Click();
    void cmdHelp_Click();
    // The hidden button: the limits of recipe items 125 and 126.
    void Command1_Click();

    QLabel* pctTarkel = nullptr;
    QLabel* imgAbout = nullptr;
    QLabel* imgConfig = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyRight = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* Command1 = nullptr;

    // The built-in pictures.
    static QPixmap BuiltInHeader(const QSize& size);
    static QPixmap BuiltInAbout(const QSize& size);
    static QPixmap BuiltInConfig(const QSize& size);

protected:
    void reject() override;

private:
    void CloseLater();
    bool m_closing = false;
};
