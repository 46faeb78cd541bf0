/*
 * Both widgets paint only from their stored fields: each setter stores its value, with colours cut
 * to 24 bits and widths raised to at least 1, then repaints. Line also moves and resizes itself
 * (Place) so that its widget spans both end points.
 */
#include "widgets/Shapes.h"

#include "platform/Display.h"

#include <QPainter>
#include <algorithm>

Shape::Shape(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to the widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::SetShapeKind(int kind) {
    m_kind = kind;
    update();
}

void Shape::SetBorderColor(uint32_t bgr) {
    m_borderColor = bgr & 0xFFFFFF;
    update();
}

void Shape::SetBorderStyle(int style) {
    m_borderStyle = style;
    update();
}

void Shape::SetBorderWidth(int pixels) {
    m_borderWidth = std::max(1, pixels);
    update();
}

void Shape::SetFill(bool filled, uint32_t bgr) {
    m_filled = filled;
    m_fillColor = bgr & 0xFFFFFF;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Smoothing is on only for the curved kinds (Oval and above), so rectangles and squares keep
    // sharp edges.
    p.setRenderHint(QPainter::Antialiasing, m_kind >= Oval);
    if (m_borderStyle == Transparent) {
        p.setPen(Qt::NoPen);
    } else {
        QPen pen(BgrColor(m_borderColor), m_borderWidth);
        pen.setStyle(m_borderStyle == Dash  ? Qt::DashLine
                     : m_borderStyle == Dot ? Qt::DotLine
                                            : Qt::SolidLine);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
    }
    p.setBrush(m_filled ? QBrush(BgrColor(m_fillColor)) : Qt::NoBrush);
    const int half = m_borderWidth / 2;
    // The border is drawn centred on the outline, so the box is inset by half its width; the extra
    // pixel is there because QRect's right and bottom are inclusive. A 100x50 widget with width 3
    // gives a 97x47 box at (1,1).
    QRect r = rect().adjusted(half, half, -half - 1, -half - 1);
    // Square kinds take the largest square centred in that box, 47x47 in the example above.
    if (m_kind == Square || m_kind == Circle || m_kind == RoundedSquare) {
        const int side = std::min(r.width(), r.height());
        r = QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    switch (m_kind) {
    case Oval:
    case Circle:
        p.drawEllipse(r);
        break;
    case RoundedRectangle:
    case RoundedSquare:
        p.drawRoundedRect(r, 6, 6);
        break;
    default:
        p.drawRect(r);
    }
}

Line::Line(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::SetPoints(int x1, int y1, int x2, int y2) {
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    Place();
}

void Line::SetBorderColor(uint32_t bgr) {
    m_color = bgr & 0xFFFFFF;
    update();
}

void Line::SetBorderWidth(int pixels) {
    m_width = std::max(1, pixels);
    Place();
}

// The widget covers the line with room for its width.
void Line::Place() {
    // Twips gives pixels, and the widget is padded by the width on every side. Points (150,150)
    // and (1500,300) at width 2 are pixels (10,10) and (100,20), giving a widget at (8,8) sized
    // 95x15.
    const int pad = m_width;
    const int left = Twips(std::min(m_x1, m_x2)) - pad;
    const int top = Twips(std::min(m_y1, m_y2)) - pad;
    const int right = Twips(std::max(m_x1, m_x2)) + pad;
    const int bottom = Twips(std::max(m_y1, m_y2)) + pad;
    setGeometry(left, top, right - left + 1, bottom - top + 1);
    update();
}

void Line::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(BgrColor(m_color), m_width, Qt::SolidLine, Qt::FlatCap));
    // The points are in the parent's coordinates; subtracting the widget's position puts them in
    // its own.
    const QPoint origin = pos();
    p.drawLine(QPoint(Twips(m_x1), Twips(m_y1)) - origin, QPoint(Twips(m_x2), Twips(m_y2)) - origin);
}
