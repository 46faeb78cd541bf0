#include "printing/RichTextPages.h"

#include "platform/Display.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <limits>

namespace {

// The device the layout measures fonts on: 96 dots to the inch, 15 twips to the dot.
QPaintDevice* LayoutDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMetre = int(1440.0 / TwipsPerPixel / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

} // namespace

RichTextPages::RichTextPages(const QTextDocument& box, const QRect& drawTwips)
    : m_rect(drawTwips.left() / double(TwipsPerPixel), drawTwips.top() / double(TwipsPerPixel),
             drawTwips.width() / double(TwipsPerPixel), drawTwips.height() / double(TwipsPerPixel)) {
    if (drawTwips.width() <= 0 || drawTwips.height() <= 0) {
        m_noRoom = true;
        return;
    }
    m_doc.reset(box.clone());
    m_doc->setUndoRedoEnabled(false);
    m_doc->setDefaultFont(box.defaultFont());
    m_doc->documentLayout()->setPaintDevice(LayoutDevice());
    m_doc->setDocumentMargin(0);
    m_doc->setTextWidth(m_rect.width());     // one long page; the pages are cut below
    m_doc->documentLayout()->documentSize(); // lays the whole document out now

    // As many whole lines as fit go on a page; the next page starts with the first line that
    // does not fit. A line taller than the page fits nowhere: the rectangle holds no line.
    const qreal pageHeight = m_rect.height();
    constexpr qreal slack = 0.01;
    m_starts.assign(1, 0.0);
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout) continue;
        const qreal blockTop = layout->position().y();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (line.height() > pageHeight + slack) {
                m_noRoom = true;
                m_starts.assign(1, 0.0);
                m_doc.reset();
                return;
            }
            const qreal y = blockTop + line.y();
            if (y + line.height() > m_starts.back() + pageHeight + slack && y > m_starts.back())
                m_starts.push_back(y);
        }
    }
    m_pages = int(m_starts.size());
}

RichTextPages::~RichTextPages() = default;

void RichTextPages::DrawPage(QPainter& painter, int page) const {
    if (!m_doc) return;
    page = std::clamp(page, 1, m_pages);
    const qreal top = m_starts[size_t(page - 1)];
    const qreal next = page < m_pages ? m_starts[size_t(page)] : std::numeric_limits<qreal>::max();
    painter.save();
    painter.translate(m_rect.left(), m_rect.top() - top);
    painter.setClipRect(QRectF(0, top, m_rect.width(), m_rect.height()));
    painter.setPen(Qt::black);
    // Only the lines of this page are drawn, so no text of a neighbouring page reaches the
    // printout, not even clipped away.
    QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    QTextBlock block = m_doc->findBlock(std::max(0, layout->hitTest(QPointF(0, top), Qt::FuzzyHit)));
    if (block.isValid() && block.previous().isValid()) block = block.previous();
    for (; block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        if (!lines) continue;
        const QPointF at = lines->position();
        if (at.y() >= next) break;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal y = at.y() + line.y();
            if (y >= top && y < next) line.draw(&painter, at);
        }
    }
    painter.restore();
}
