/*
 * Emits Click on a left-button release inside the label, and MouseMove on each pointer move.
 */
#include "widgets/ClickLabel.h"

#include <QMouseEvent>

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {
    // Tracking sends moves even with no button held.
    setMouseTracking(true);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press dragged off the label is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
}

void ClickLabel::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    emit MouseMove();
}
