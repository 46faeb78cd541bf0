#pragma once
// What a transfer engine shows on the wizard that started it: the status label's caption and a
// progress bar that grows inside a frame; and the settings label, where the automatic detection
// shows each try and its result. The wizard hands the engine an object of its own that
// implements this; the engine holds it through a QPointer and stops using it as soon as it is
// gone, or once the wizard's Cancel has been seen, so a wizard closed by Cancel is never touched
// (nor shown) again. Widths are in twips.

#include <QObject>
#include <QPointer>
#include <QString>

class TransferProgress : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The caption of the status label.
    virtual void SetStatusText(const QString& text) = 0;
    // Makes the growing bar visible.
    virtual void ShowCurrentProgress() = 0;
    // The width of the frame (the full scale) and of the growing bar.
    virtual float ProgressFrameWidth() const = 0;
    virtual float CurrentProgressWidth() const = 0;
    virtual void SetCurrentProgressWidth(float width) = 0;
    // The caption of the settings label.
    virtual void SetCommsSettingsText(const QString& text) = 0;
};

// The wizard as far as an engine may still touch it: not once it is gone, nor once its Cancel
// has been seen (Forget).
class WizardHandle {
public:
    explicit WizardHandle(TransferProgress* progress) : m_progress(progress) {}
    TransferProgress* operator->() const { return m_progress.data(); }
    explicit operator bool() const { return !m_progress.isNull(); }
    void Forget() { m_progress = nullptr; }

private:
    QPointer<TransferProgress> m_progress;
};
