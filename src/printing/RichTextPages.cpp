#include "printing/RichTextPages.h"

#include "platform/Display.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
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

// The widest line of a laid-out document.
qreal WidestLine(const QTextDocument& doc) {
    doc.documentLayout()->documentSize();
    qreal widest = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout) continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            widest = std::max(widest, layout->position().x() + line.x() + line.naturalTextWidth());
        }
    }
    return widest;
}

} // namespace

// The document's own layout goes on laying out in the background while events run, in steps
// that grow to thousands of lines; a layout done a piece at a time keeps those steps to itself.
class RichTextPages::HeldTimers : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }
};

void AlignTabColumns(QTextDocument& doc, QPaintDevice* device) {
    const QFont font = doc.defaultFont();
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    std::vector<qreal> widths;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QStringList fields = block.text().split(QLatin1Char('\t'));
        for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
            if (size_t(i) >= widths.size()) widths.push_back(0);
            widths[size_t(i)] = std::max(widths[size_t(i)], metrics.horizontalAdvance(fields[i]));
        }
    }
    const qreal gap = metrics.horizontalAdvance(QStringLiteral("0000"));
    QList<QTextOption::Tab> stops;
    qreal x = 0;
    for (qreal width : widths) {
        x += width + gap;
        stops << QTextOption::Tab(x, QTextOption::LeftTab);
    }
    // The layout takes a line's tab stops from its block, not from the document's options.
    QTextBlockFormat format;
    format.setTabPositions(stops);
    QTextCursor cursor(&doc);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

RichTextPages::RichTextPages(const QTextDocument& box, const QRect& drawTwips, TextFit fit, Layout layout)
    : m_rect(drawTwips.left() / double(TwipsPerPixel), drawTwips.top() / double(TwipsPerPixel),
             drawTwips.width() / double(TwipsPerPixel), drawTwips.height() / double(TwipsPerPixel)) {
    if (drawTwips.width() <= 0 || drawTwips.height() <= 0) {
        m_noRoom = true;
        return;
    }
    // Columns are measured over the whole text, so such a text is laid out at once.
    const bool lazy = layout == Layout::Lazy && fit == TextFit::Wrap;
    if (lazy) {
        // The copy is made a slice at a time too (LayOutMore), as a copy of a long text takes as
        // long as its layout: the same copy as a clone, made of pieces of whole blocks.
        m_source = &box;
        m_doc = std::make_unique<QTextDocument>();
        m_doc->rootFrame()->setFrameFormat(box.rootFrame()->frameFormat());
        m_doc->setDefaultTextOption(box.defaultTextOption());
        m_held = std::make_unique<HeldTimers>();
        m_doc->documentLayout()->installEventFilter(m_held.get());
    } else {
        m_doc.reset(box.clone());
        m_copied = true;
    }
    m_doc->setUndoRedoEnabled(false);
    m_doc->setDefaultFont(box.defaultFont());
    m_doc->documentLayout()->setPaintDevice(LayoutDevice());
    m_doc->setDocumentMargin(0);

    if (fit == TextFit::Columns) {
        // The columns as the page's font measures them; then the text as a whole made smaller
        // until its widest line fits, as far as it may be.
        AlignTabColumns(*m_doc, LayoutDevice());
        QTextOption option = m_doc->defaultTextOption();
        option.setWrapMode(QTextOption::NoWrap);
        m_doc->setDefaultTextOption(option);
        m_doc->setTextWidth(m_rect.width());
        const qreal widest = WidestLine(*m_doc);
        if (widest > m_rect.width()) m_scale = std::max(MinimumColumnScale, m_rect.width() / widest);
    }
    // The printout wraps whatever the box on the screen does; a word longer than a line breaks
    // where the line ends.
    QTextOption option = m_doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_doc->setDefaultTextOption(option);
    m_doc->setTextWidth(m_rect.width() / m_scale); // one long page; the pages are cut below
    m_pageHeight = m_rect.height() / m_scale;
    m_next = m_doc->begin();
    m_finished = false;
    if (!lazy) {
        m_doc->documentLayout()->documentSize(); // lays the whole document out at once
        LayOutMore(-1);
    }
}

RichTextPages::~RichTextPages() = default;

void RichTextPages::GiveUp() {
    m_noRoom = true;
    m_starts.assign(1, 0.0);
    m_next = QTextBlock();
    m_doc.reset();
    m_pages = 1;
    m_finished = true;
}

void RichTextPages::CopyMore() {
    // The next blocks of the box, each with the end of its line, after those copied before. A
    // box that lost text since (emptied) ends the copy where it stands.
    constexpr int blocksAtOnce = 200;
    const int end = m_source ? m_source->characterCount() - 1 : 0; // before the closing block end
    if (m_sourceAt >= end) {
        m_copied = true;
        return;
    }
    QTextBlock block = m_source->findBlock(m_sourceAt);
    for (int i = 0; i < blocksAtOnce && block.isValid(); ++i) block = block.next();
    const int to = block.isValid() ? block.position() : end;
    QTextCursor piece(const_cast<QTextDocument*>(m_source.data()));
    piece.setPosition(m_sourceAt);
    piece.setPosition(to, QTextCursor::KeepAnchor);
    QTextCursor at(m_doc.get());
    at.movePosition(QTextCursor::End);
    at.insertFragment(QTextDocumentFragment(piece));
    m_sourceAt = to;
    if (to >= end) m_copied = true;
}

bool RichTextPages::LayOutMore(int budgetMs) {
    if (m_finished) return true;
    QElapsedTimer clock;
    clock.start();
    // As many whole lines as fit go on a page; the next page starts with the first line that
    // does not fit. A line taller than the page fits nowhere: the rectangle holds no line.
    QAbstractTextDocumentLayout* documentLayout = m_doc->documentLayout();
    constexpr qreal slack = 0.01;
    for (;;) {
        // While the copy goes on, its last block is not whole yet: the next piece goes on in it.
        while (m_next.isValid() && (m_copied || m_next.next().isValid())) {
            documentLayout->blockBoundingRect(m_next); // lays the text out up to this block's end
            if (const QTextLayout* layout = m_next.layout()) {
                const qreal blockTop = layout->position().y();
                for (int i = 0; i < layout->lineCount(); ++i) {
                    const QTextLine line = layout->lineAt(i);
                    if (line.height() > m_pageHeight + slack) {
                        GiveUp();
                        return true;
                    }
                    const qreal y = blockTop + line.y();
                    if (y + line.height() > m_starts.back() + m_pageHeight + slack && y > m_starts.back())
                        m_starts.push_back(y);
                }
            }
            m_next = m_next.next();
            if (budgetMs >= 0 && clock.elapsed() >= budgetMs) return false;
        }
        if (m_copied) break;
        CopyMore();
        if (budgetMs >= 0 && clock.elapsed() >= budgetMs) return false;
    }
    m_finished = true;
    m_pages = int(m_starts.size());
    if (m_held) m_doc->documentLayout()->removeEventFilter(m_held.get());
    return true;
}

int RichTextPages::PercentLaidOut() const {
    if (m_finished || !m_doc) return 100;
    const int length = std::max(1, m_source ? m_source->characterCount() : m_doc->characterCount());
    return std::min(99, int(qint64(LaidOutCharacters()) * 100 / length));
}

int RichTextPages::LaidOutCharacters() const {
    if (!m_doc) return 0;
    return m_finished || !m_next.isValid() ? m_doc->characterCount() : m_next.position();
}

void RichTextPages::DrawPage(QPainter& painter, int page) const {
    if (!m_doc) return;
    const int pages = PageCount();
    if (pages < 1) return; // not one whole page laid out yet
    page = std::clamp(page, 1, pages);
    const qreal top = m_starts[size_t(page - 1)];
    const qreal next =
        size_t(page) < m_starts.size() ? m_starts[size_t(page)] : std::numeric_limits<qreal>::max();
    painter.save();
    painter.translate(m_rect.left(), m_rect.top());
    painter.scale(m_scale, m_scale);
    painter.translate(0, -top);
    painter.setClipRect(QRectF(0, top, m_rect.width() / m_scale, m_pageHeight));
    painter.setPen(Qt::black);
    // Only the lines of this page are drawn, so no text of a neighbouring page reaches the
    // printout, not even clipped away.
    QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    QTextBlock block = m_doc->findBlock(std::max(0, layout->hitTest(QPointF(0, top), Qt::FuzzyHit)));
    if (block.isValid() && block.previous().isValid()) block = block.previous();
    for (; block.isValid() && block != m_next; block = block.next()) {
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
