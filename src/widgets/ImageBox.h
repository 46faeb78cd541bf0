#pragma once
// A picture control: shows an image file, stretched to the control or at its own size. A file
// that does not load leaves the control empty.

#include <QLabel>

class ImageBox : public QLabel {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    // Loads the picture; false (and an empty control) when the file does not load.
    bool LoadPicture(const QString& path);
    void ClearPicture();
    bool HasPicture() const { return !m_picture.isNull(); }
    // The file last loaded, empty when none is shown.
    QString PicturePath() const { return m_path; }

    bool Stretch() const { return m_stretch; }
    void SetStretch(bool stretch);

signals:
    void Click();
    void MouseMove();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Show();

    QPixmap m_picture;
    QString m_path;
    bool m_stretch = false;
};
