#pragma once
// The help viewer: one reused window that shows topics of a compiled help file (.chm) in a
// QTextBrowser. ChmFile reads the file with chmlib. Topic names resolve without regard to letter
// case; "page.html#anchor" jumps to the anchor (an unknown anchor leaves the page at its top).
// Links inside the file open in the same window; http and https links open in the browser; other
// links do nothing. A missing file or topic shows a page that says which, never a box.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class QTextBrowser;
struct chmFile;

// One compiled help file, open for reading.
class ChmFile {
public:
    ChmFile() = default;
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    // Opens the file; false when it does not exist or is no help file.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    QString Path() const { return m_path; }

    // The stored names of the file's pages and pictures ("/Startup.html"), system entries left out.
    QStringList Objects() const { return m_objects; }

    // The stored name that `name` ("Startup.html", "/startup.html") names, compared without regard
    // to letter case; empty when the file holds none.
    QString Find(const QString& name) const;

    // The content of an object named as Find takes it; nothing when it is missing or unreadable.
    std::optional<QByteArray> Read(const QString& name) const;

private:
    chmFile* m_file = nullptr;
    QString m_path;
    QStringList m_objects;
};

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The one help window, made on first use.
    static HelpWindow* Instance();
    static bool IsLoaded() { return !s_instance.isNull(); }
    static void Unload();

    // The window's texts in the interface language: its caption, the text before a missing
    // file's name and the text before a missing topic's name.
    static QStringList LanguageTexts();
    // Takes those texts (as LanguageTexts gives them) instead of the interface language's, for a
    // window in a program that has no language table; missing or empty ones keep the table's.
    void SetTexts(const QStringList& texts);

    // Shows the topic ("Startup.html", "VantorParameters.htm#P12") of the help file and brings the
    // window to the front.
    void ShowTopic(const QString& helpFile, const QString& topic);

    // What the window shows: the help file, the stored page name ("/Startup.html", empty while a
    // "not found" page shows) and the anchor asked for.
    QString CurrentFile() const { return m_chm.Path(); }
    QString CurrentPage() const { return m_page; }
    QString CurrentAnchor() const { return m_anchor; }

    QTextBrowser* txtTopic = nullptr;

    // Where http and https links go; tests replace it. The default opens the system's browser.
    static void SetLinkOpener(std::function<void(const QUrl&)> opener);

private:
    HelpWindow();
    ~HelpWindow() override;
    void ShowPage(const QString& name, const QString& anchor);
    void ShowNotFound(const QString& what);
    // Shows the window and brings it to the front; a window that was hidden opens wholly inside
    // the screen's free area (its frame included), smaller when the screen is.
    void Present();
    void KeepOnScreen();
    void FollowLink(const QUrl& url);
    QString Text(int index) const;

    friend class HelpBrowser;
    ChmFile m_chm;
    QString m_page;
    QString m_anchor;
    QStringList m_texts;
    static inline QPointer<HelpWindow> s_instance;
};
