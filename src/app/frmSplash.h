#pragma once
// The splash window: the program's first window. Loading it runs the whole start-up (Form_Load):
// settings and texts (FillDatabase, with the first-run language choice), the refusal of a second
// instance, the version, the screen size check, the port scan, the splash with its pictures for a
// moment, then the device-selection dialog; it unloads itself at the end.

#include "widgets/FormInstance.h"

#include <QDialog>
#include <cstdint>

class QLabel;

class frmSplash : public QDialog, public DefaultInstance<frmSplash> {
    Q_OBJECT
public:
    frmSplash();

    // The start-up. A step that fails (but the port scan) shows the text "MA11" (or, when the
    // texts lack it, a fixed English box naming the failure) and ends the program.
    void Form_Load();
    void Form_Unload(int& cancel);
    // The version lines and the copyright in the interface language.
    void ShowTexts();

    // Loads the settings and texts (Settings::FillDatabase) with the first-run dialog.
    void FillDatabase();

    // Asks the display to switch to width x height pixels; true when it did, or when it needs a
    // restart and the user keeps the new setting.
    bool ChangeDisplayResolution(int32_t width, int32_t height);

    // The screen size in pixels at the last measurement.
    int16_t ScreenResolutionX = 0;
    int16_t ScreenResolutionY = 0;

    QLabel* imgHead = nullptr;
    QLabel* ImgSplash = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyRight = nullptr;

private:
    void MeasureScreen();
};
