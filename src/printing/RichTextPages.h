#pragma once
// A rich-text document laid out into pages for one drawing rectangle, the way the printer and
// the log preview both show it. The document is copied and laid out once to the rectangle's
// width and cut into pages of whole lines; every page is then drawn from that one layout, so
// showing page n lays out nothing again.
//
// Units: the layout works at 15 twips to the unit (96 to the inch), whatever it is drawn on; a
// painter on a finer device is scaled by the caller. A rectangle with no room for a line (no
// width or height, or less height than the tallest line) gives one empty page.

#include <QRect>
#include <QRectF>
#include <memory>
#include <vector>

class QPainter;
class QTextDocument;

class RichTextPages {
public:
    // Lays box out for the drawing rectangle given in twips (its place is kept for drawing).
    RichTextPages(const QTextDocument& box, const QRect& drawTwips);
    ~RichTextPages();
    RichTextPages(const RichTextPages&) = delete;
    RichTextPages& operator=(const RichTextPages&) = delete;

    // Number of pages; at least 1 (an empty box is one page).
    int PageCount() const { return m_pages; }
    // True when the rectangle holds no line, so the one page stays empty.
    bool NoRoom() const { return m_noRoom; }

    // Draws page (counted from 1; a page beyond the last draws the last) on painter, whose
    // origin is the top-left corner of the page and whose unit is 15 twips.
    void DrawPage(QPainter& painter, int page) const;

    // The drawing rectangle in layout units.
    QRectF Rectangle() const { return m_rect; }

private:
    std::unique_ptr<QTextDocument> m_doc;
    QRectF m_rect;
    std::vector<qreal> m_starts{0.0}; // where each page begins in the laid-out document
    int m_pages = 1;
    bool m_noRoom = false;
};
