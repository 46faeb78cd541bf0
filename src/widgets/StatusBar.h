#pragma once
// A status bar made of numbered panels, as the main window uses it: each panel shows a text in
// a frame with a bevel (none, inset or raised). Panels are numbered from 1; each is a child
// named "Panel<n>", so tests find it with findChild.

#include <QLabel>
#include <QStatusBar>
#include <vector>

class StatusBarPanel : public QLabel {
    Q_OBJECT
public:
    enum BevelStyle { sbrNoBevel = 0, sbrInset = 1, sbrRaised = 2 };

    explicit StatusBarPanel(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }
    BevelStyle Bevel() const { return m_bevel; }
    void SetBevel(BevelStyle bevel);

private:
    BevelStyle m_bevel = sbrInset;
};

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    // A bar of panelCount panels (at least 1), each inset and empty; the first one stretches.
    explicit StatusBar(int panelCount, QWidget* parent = nullptr);

    int PanelCount() const { return int(m_panels.size()); }
    // The panel at a 1-based position; outside 1..PanelCount fails with error 9.
    StatusBarPanel& Panels(int index) const;

private:
    std::vector<StatusBarPanel*> m_panels;
};
