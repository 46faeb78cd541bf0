#pragma once
// A picture box of the preview: shows one image at its own size from its top-left corner over
// its background colour, with an optional single fixed border drawn on its edge.

#include <QFrame>
#include <QImage>

class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr, const QColor& background = QColor(Qt::white));

    void SetImage(const QImage& image);
    const QImage& Image() const { return m_image; }
    void SetBorder(bool border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QColor m_background;
    bool m_border = false;
};
