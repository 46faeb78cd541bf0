/*
 * Stores an image and a border flag, repainting on each change: background first, then the image,
 * then the border.
 */
#include "printing/PictureBox.h"

#include <QPaintEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget* parent, const QColor& background) : QFrame(parent), m_background(background) {
    // Declared opaque because paintEvent fills every pixel with the background before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::SetImage(const QImage& image) {
    m_image = image;
    update();
}

void PictureBox::SetBorder(bool border) {
    m_border = border;
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    p.fillRect(rect(), m_background);
    if (!m_image.isNull()) p.drawImage(0, 0, m_image);
    if (m_border) {
        p.setPen(QColor(64, 64, 64));
        // Shrunk by one so the right and bottom lines fall inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
