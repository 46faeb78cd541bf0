/*
 * Keeps the loaded picture as an unscaled pixmap and derives the label's shown pixmap from it in
 * Show, either as is or scaled to the current size. A resize re-derives it only while stretching.
 * Mouse releases and movement become Click and MouseMove signals.
 */
#include "widgets/ImageBox.h"

#include <QImageReader>
#include <QMouseEvent>

ImageBox::ImageBox(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool ImageBox::LoadPicture(const QString& path) {
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        ClearPicture();
        return false;
    }
    m_picture = QPixmap::fromImage(image);
    m_path = path;
    Show();
    return true;
}

void ImageBox::ClearPicture() {
    m_picture = QPixmap();
    m_path.clear();
    clear();
}

void ImageBox::SetStretch(bool stretch) {
    m_stretch = stretch;
    Show();
}

void ImageBox::Show() {
    if (m_picture.isNull()) {
        clear();
        return;
    }
    // Scaling always starts from the original pixmap, so repeated resizes lose no quality.
    setPixmap(m_stretch ? m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        : m_picture);
}

void ImageBox::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (m_stretch) Show();
}

void ImageBox::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Clicks only when the left button is released inside the control, so a press dragged out and
    // released elsewhere does not click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
}

void ImageBox::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    emit MouseMove();
}
