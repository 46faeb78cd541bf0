/*
 * Reads a compiled help file through chmlib and shows its topics in one reused help window.
 * ChmFile opens the file and lists its ordinary object names once; Find and Read look names up in
 * that list. HelpBrowser's loadResource serves each chm: URL of a page, stylesheet or picture from
 * the window's open ChmFile. ShowTopic opens or reuses the file and splits off the anchor;
 * ShowPage loads a stored page, and ShowNotFound writes an HTML notice in its place. Both end in
 * Present. Clicked links come back through FollowLink, which scrolls within the page, loads
 * another page or hands http and https links to LinkOpener.
 */
#include "widgets/HelpWindow.h"

#include "state/Globals.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>
#include <chm_lib.h>
#include <functional>

namespace {

const QString kScheme = QStringLiteral("chm");

std::function<void(const QUrl&)>& LinkOpener() {
    // Shared by every window; SetLinkOpener replaces it, and an empty function restores this
    // default.
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

// Called by chm_enumerate for each unit. It keeps rooted names only: "/Startup.html" is kept,
// while "/#SYSTEM" and "/images/" are left out.
int CollectObject(chmFile*, chmUnitInfo* ui, void* context) {
    const QString path = QString::fromUtf8(ui->path);
    // System entries begin with "/#" or "/$" or "::"; folders end with '/'.
    if (path.startsWith(QLatin1Char('/')) && !path.startsWith(QStringLiteral("/#")) &&
        !path.startsWith(QStringLiteral("/$")) && !path.endsWith(QLatin1Char('/')))
        static_cast<QStringList*>(context)->append(path);
    return CHM_ENUMERATOR_CONTINUE;
}

// The window's texts: key in the language table and the English text.
constexpr const char* kTexts[][2] = {
    {"PV1", "Help"}, {"PV2", "The help file was not found:"}, {"PV3", "The help topic was not found:"}};
enum TextIndex { Caption, NoFile, NoTopic };

QString TableText(int index) {
    // index must be a TextIndex value; the English text serves when the table lacks the key.
    const QString key = QString::fromLatin1(kTexts[index][0]);
    return G.LanguageTexts.Contains(key) ? G.LanguageTexts.Item(key) : QString::fromUtf8(kTexts[index][1]);
}

} // namespace

// ---- ChmFile -----------------------------------------------------------------------------------

ChmFile::~ChmFile() {
    Close();
}

bool ChmFile::Open(const QString& path) {
    // Closing first means a failed Open leaves the object closed with no path, not still on the
    // previous file.
    Close();
    if (!QFileInfo(path).isFile()) return false;
    // chm_open takes the path in the file system's local encoding, hence encodeName.
    m_file = chm_open(QFile::encodeName(path).constData());
    if (!m_file) return false;
    m_path = path;
    // The object list is built once here. Find and Read look only in it, so a unit left out above
    // cannot be read.
    chm_enumerate(m_file, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, CollectObject, &m_objects);
    return true;
}

void ChmFile::Close() {
    if (m_file) chm_close(m_file);
    m_file = nullptr;
    m_path.clear();
    m_objects.clear();
}

QString ChmFile::Find(const QString& name) const {
    QString wanted = name;
    wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Names become rooted with forward slashes: images\logo.gif becomes /images/logo.gif. An exact
    // match wins before a case-blind one.
    if (!wanted.startsWith(QLatin1Char('/'))) wanted.prepend(QLatin1Char('/'));
    for (const QString& o : m_objects)
        if (o == wanted) return o;
    for (const QString& o : m_objects)
        if (o.compare(wanted, Qt::CaseInsensitive) == 0) return o;
    return {};
}

std::optional<QByteArray> ChmFile::Read(const QString& name) const {
    if (!m_file) return std::nullopt;
    const QString stored = Find(name);
    if (stored.isEmpty()) return std::nullopt;
    chmUnitInfo ui{};
    if (chm_resolve_object(m_file, stored.toUtf8().constData(), &ui) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    constexpr LONGUINT64 kLimit = 64ull << 20; // a help page or picture is far smaller
    if (ui.length > kLimit) return std::nullopt;
    // A zero-length object yields an empty array without a read. A short read returns nothing, so
    // a partial object never reaches the browser.
    QByteArray data(qsizetype(ui.length), Qt::Uninitialized);
    if (ui.length > 0 && chm_retrieve_object(m_file, &ui, reinterpret_cast<unsigned char*>(data.data()), 0,
                                             LONGINT64(ui.length)) != LONGINT64(ui.length))
        return std::nullopt;
    return data;
}

// ---- The browser: pages and pictures come out of the help file ----------------------------------

class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(HelpWindow* owner) : QTextBrowser(owner), m_owner(owner) {}

    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() == kScheme && m_owner->m_chm.IsOpen()) {
            if (auto data = m_owner->m_chm.Read(name.path())) {
                // Pages and stylesheets go back as UTF-8 decoded text; pictures and other
                // resources go back as raw bytes for the document to decode.
                if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
                    return QString::fromUtf8(*data);
                return *data;
            }
            return {};
        }
        // Any URL outside the open help file gets an empty resource, so an image or style it names
        // simply does not appear.
        if (name.scheme().isEmpty() || name.scheme() == kScheme) return {};
        return {}; // nothing is fetched from outside the help file
    }

private:
    HelpWindow* m_owner;
};

// ---- HelpWindow --------------------------------------------------------------------------------

HelpWindow* HelpWindow::Instance() {
    // The QPointer clears itself when the window is deleted, so after Unload the next Instance
    // makes a new window. With none loaded, Unload deletes a null pointer and does nothing.
    if (!s_instance) s_instance = new HelpWindow();
    return s_instance.data();
}

void HelpWindow::Unload() {
    delete s_instance.data();
}

QStringList HelpWindow::LanguageTexts() {
    return {TableText(Caption), TableText(NoFile), TableText(NoTopic)};
}

void HelpWindow::SetTexts(const QStringList& texts) {
    m_texts = texts;
    setWindowTitle(Text(Caption));
}

QString HelpWindow::Text(int index) const {
    // Falls back entry by entry: with texts {"Aide"} the caption is Aide, and both not-found texts
    // come from the table.
    return index < m_texts.size() && !m_texts[index].isEmpty() ? m_texts[index] : TableText(index);
}

void HelpWindow::SetLinkOpener(std::function<void(const QUrl&)> opener) {
    LinkOpener() = opener ? std::move(opener) : [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing only hides the window, so the instance and its open file last until the next
    // ShowTopic.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new HelpBrowser(this);
    txtTopic = browser;
    txtTopic->setObjectName(QStringLiteral("txtTopic"));
    // The browser follows no link itself; every click goes to FollowLink, which decides what
    // opens.
    txtTopic->setOpenLinks(false);
    txtTopic->setOpenExternalLinks(false);
    layout->addWidget(txtTopic);
    connect(txtTopic, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
    resize(720, 560);
    setWindowTitle(Text(Caption));
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::ShowTopic(const QString& helpFile, const QString& topic) {
    // The file is reopened only when the path differs or the last open failed. A file that does
    // not open clears page and anchor, so CurrentPage reads empty.
    if (m_chm.Path() != helpFile || !m_chm.IsOpen()) {
        m_chm.Close();
        if (helpFile.isEmpty() || !m_chm.Open(helpFile)) {
            m_page.clear();
            m_anchor.clear();
            ShowNotFound(Text(NoFile) + QStringLiteral("<br><b>") +
                         (helpFile.isEmpty() ? QStringLiteral("&nbsp;") : helpFile.toHtmlEscaped()) +
                         QStringLiteral("</b>"));
            return;
        }
    }
    // Only the first '#' splits: "VantorParameters.htm#P12" gives page VantorParameters.htm and
    // anchor P12. With no '#' the anchor is empty.
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    ShowPage(hash < 0 ? topic : topic.left(hash), hash < 0 ? QString() : topic.mid(hash + 1));
}

void HelpWindow::ShowPage(const QString& name, const QString& anchor) {
    const QString stored = m_chm.Find(name);
    // The anchor is kept even when the page is missing, so CurrentAnchor still reports what was
    // asked for.
    m_anchor = anchor;
    if (stored.isEmpty()) {
        m_page.clear();
        ShowNotFound(Text(NoTopic) + QStringLiteral("<br><b>") + name.toHtmlEscaped() +
                     QStringLiteral("</b><br>") + m_chm.Path().toHtmlEscaped());
        return;
    }
    m_page = stored;
    QUrl url;
    url.setScheme(kScheme);
    url.setPath(stored);
    // History is cleared, so backward navigation cannot lead to an earlier page or notice.
    txtTopic->clearHistory();
    txtTopic->setSource(url, QTextDocument::HtmlResource);
    // Scrolling to the top first means an unknown anchor leaves the new page at its top, not where
    // the last page stood.
    txtTopic->verticalScrollBar()->setValue(0);
    if (!anchor.isEmpty()) txtTopic->scrollToAnchor(anchor);
    Present();
}

void HelpWindow::ShowNotFound(const QString& what) {
    txtTopic->clearHistory();
    txtTopic->setSource(QUrl());
    txtTopic->setHtml(QStringLiteral("<h2>") + Text(Caption).toHtmlEscaped() + QStringLiteral("</h2><p>") +
                      what + QStringLiteral("</p>"));
    Present();
}

void HelpWindow::Present() {
    // Only a hidden window is fitted to the screen; a visible one keeps the place and size the
    // user gave it.
    if (!isVisible()) KeepOnScreen();
    show();
    raise();
    activateWindow();
}

void HelpWindow::KeepOnScreen() {
    const QScreen* s = screen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    winId(); // the window system's frame is known once the window exists
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The frame's total width and height: margins 8, 31, 8, 8 (left, top, right, bottom) give 16
    // by 39.
    const QSize border(frame.left() + frame.right(), frame.top() + frame.bottom());
    // The client area shrinks so the framed window fits the free area, but never below
    // minimumSizeHint.
    resize(size().boundedTo(area.size() - border).expandedTo(minimumSizeHint()));
    const QSize outer = size() + border;
    // The first time in the middle of the free area, later where the user left it; never beyond an edge.
    QPoint at = testAttribute(Qt::WA_Moved) ? pos()
                                            : area.topLeft() + QPoint((area.width() - outer.width()) / 2,
                                                                      (area.height() - outer.height()) / 2);
    // Clamps the frame inside the area, e.g. area x 0..1919 and outer width 736 limit x to 1184. A
    // window wider than the area is pinned to the left edge, because qMax is applied last.
    at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - outer.width())));
    at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - outer.height())));
    move(at);
}

void HelpWindow::FollowLink(const QUrl& link) {
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        LinkOpener()(link);
        return;
    }
    if (!scheme.isEmpty() && scheme != kScheme) return; // mail, files and programs are not opened
    QUrl base;
    base.setScheme(kScheme);
    // Relative links resolve against the current page's stored name, or against the root while a
    // notice shows.
    base.setPath(m_page.isEmpty() ? QStringLiteral("/") : m_page);
    const QUrl target = base.resolved(link);
    // A link to the current page, or a bare "#anchor", only scrolls and does not reload the page.
    if (target.path() == m_page || link.path().isEmpty()) {
        m_anchor = target.fragment();
        if (!m_anchor.isEmpty()) txtTopic->scrollToAnchor(m_anchor);
        return;
    }
    // Other pages go through ShowPage and Find, so the letter case of a link need not match the
    // stored name.
    ShowPage(target.path(), target.fragment());
}
