#pragma once
// A rich-text document laid out into pages for one drawing rectangle, the way the printer and
// the log preview both show it. The document is copied and laid out to the rectangle's width
// and cut into pages of whole lines; every page is then drawn from that one layout, so showing
// page n lays out nothing again.
//
// Every line stays inside the rectangle: the printout wraps lines at its width whatever the box
// on the screen does, and a word longer than a line breaks where the line ends. A text of
// columns (fields separated by tabs) can instead be set in columns and made smaller until its
// widest line fits (TextFit::Columns).
//
// A long text can be copied and laid out a piece at a time (Lazy): the pages counted so far are
// whole, can be drawn, and stay as they are when the rest is laid out, so the pages are the same
// as those of a layout done at once. The box must stay while such a layout goes on; text added
// to it meanwhile is laid out too, and a box emptied meanwhile ends the layout where it stands.
//
// Units: the layout works at 15 twips to the unit (96 to the inch), whatever it is drawn on; a
// painter on a finer device is scaled by the caller. A rectangle with no room for a line (no
// width or height, or less height than the tallest line) gives one empty page.

#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QTextBlock>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextDocument;

enum class TextFit {
    Wrap,    // lines wrap at the rectangle's width
    Columns, // fields separated by tabs stand in columns, each as wide as its widest field; a text
             // wider than the rectangle is set smaller (down to MinimumColumnScale), then wraps
};

// How much smaller a text of columns may be set to fit the page's width.
constexpr double MinimumColumnScale = 0.6;

// Sets tab stops on every line of doc so that the fields of its lines (separated by tabs) stand in columns,
// each as wide as its widest field measured in the document's font on device (the screen when
// nullptr), with a gap between columns. Lines with no tab do not count.
void AlignTabColumns(QTextDocument& doc, QPaintDevice* device = nullptr);

class RichTextPages {
public:
    enum class Layout {
        Whole, // the whole text is laid out by the constructor
        Lazy,  // LayOutMore lays it out
    };

    // Lays box out for the drawing rectangle given in twips (its place is kept for drawing).
    RichTextPages(const QTextDocument& box, const QRect& drawTwips, TextFit fit = TextFit::Wrap,
                  Layout layout = Layout::Whole);
    ~RichTextPages();
    RichTextPages(const RichTextPages&) = delete;
    RichTextPages& operator=(const RichTextPages&) = delete;

    // Lays out more of the text, for about budgetMs milliseconds (at least one line); returns
    // true once the whole text is laid out.
    bool LayOutMore(int budgetMs);
    // True once the whole text is laid out.
    bool Finished() const { return m_finished; }
    // The share of the text laid out, 0 to 100, and the characters laid out.
    int PercentLaidOut() const;
    int LaidOutCharacters() const;

    // Number of whole pages; at least 1 (an empty box is one page). While the layout is not
    // finished, the pages counted so far (0 while the first is not complete).
    int PageCount() const { return m_finished ? m_pages : int(m_starts.size()) - 1; }
    // True when the rectangle holds no line, so the one page stays empty.
    bool NoRoom() const { return m_noRoom; }
    // How much smaller than the box the text is set (1 for its own size).
    double Scale() const { return m_scale; }

    // Draws page (counted from 1; a page beyond the last counted draws the last) on painter,
    // whose origin is the top-left corner of the page and whose unit is 15 twips.
    void DrawPage(QPainter& painter, int page) const;

    // The drawing rectangle in layout units.
    QRectF Rectangle() const { return m_rect; }

private:
    void GiveUp();   // no room for a line: one empty page
    void CopyMore(); // copies the next piece of the box (Lazy)

    class HeldTimers;
    std::unique_ptr<HeldTimers> m_held; // before m_doc: it outlives the document it filters
    std::unique_ptr<QTextDocument> m_doc;
    QPointer<const QTextDocument> m_source; // the box, while a lazy copy goes on
    int m_sourceAt = 0;                     // where the copy goes on in the box
    bool m_copied = false;                  // the whole box copied
    QRectF m_rect;
    double m_scale = 1.0;
    qreal m_pageHeight = 0;           // in the document's units
    std::vector<qreal> m_starts{0.0}; // where each page begins in the laid-out document
    QTextBlock m_next;                // the first block not yet cut into pages
    int m_pages = 1;
    bool m_finished = true;
    bool m_noRoom = false;
};
