#pragma once
// A wizard's status label, progress bar and settings label as a transfer engine or the automatic
// detection sees them; every call is counted, so a test can tell that a wizard was left alone.

#include "comms/TransferProgress.h"
#include "support/Filled.h"

#include <QStringList>
#include <functional>

class FakeProgress : public TransferProgress {
public:
    void SetStatusText(const QString& text) override {
        ++touches;
        statusTexts << text;
        if (onStatus) onStatus(text);
    }
    void ShowCurrentProgress() override {
        ++touches;
        barShown = true;
    }
    float ProgressFrameWidth() const override {
        ++touches;
        return frameWidth;
    }
    float CurrentProgressWidth() const override {
        ++touches;
        return width;
    }
    void SetCurrentProgressWidth(float w) override {
        ++touches;
        width = w;
    }
    void SetCommsSettingsText(const QString& text) override {
        ++touches;
        commsSettingsTexts << text;
        if (onCommsSettings) onCommsSettings(text);
    }

    // The last status text set; when none was, the test fails here and gets an empty one.
    QString LastStatus() const { return LastOf(statusTexts, "the status texts"); }

    QStringList statusTexts;
    bool barShown = false;
    float frameWidth = 3000;
    float width = 15;
    QStringList commsSettingsTexts;
    mutable int touches = 0;
    std::function<void(const QString&)> onStatus;
    std::function<void(const QString&)> onCommsSettings;
};
