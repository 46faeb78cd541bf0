#pragma once
// Drawn decorations of a window: a shape (rectangle, square, oval, circle, rounded box) and a
// line between two points. Colours are 24-bit numbers with blue in the high byte, places in
// twips. Neither takes the mouse: events go to what lies below.

#include <QWidget>
#include <cstdint>

class Shape : public QWidget {
    Q_OBJECT
public:
    enum Kind : int {
        Rectangle = 0,
        Square = 1,
        Oval = 2,
        Circle = 3,
        RoundedRectangle = 4,
        RoundedSquare = 5
    };
    enum BorderStyleKind : int { Transparent = 0, Solid = 1, Dash = 2, Dot = 3 };

    explicit Shape(QWidget* parent = nullptr);

    int ShapeKind() const { return m_kind; }
    void SetShapeKind(int kind);
    uint32_t BorderColor() const { return m_borderColor; }
    void SetBorderColor(uint32_t bgr);
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int style);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int pixels);
    // The inside: transparent unless a fill is set.
    bool Filled() const { return m_filled; }
    uint32_t FillColor() const { return m_fillColor; }
    void SetFill(bool filled, uint32_t bgr = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_kind = Rectangle;
    uint32_t m_borderColor = 0;
    int m_borderStyle = Solid;
    int m_borderWidth = 1;
    bool m_filled = false;
    uint32_t m_fillColor = 0;
};

class Line : public QWidget {
    Q_OBJECT
public:
    explicit Line(QWidget* parent = nullptr);

    // End points in twips, in the parent's coordinates.
    int X1() const { return m_x1; }
    int Y1() const { return m_y1; }
    int X2() const { return m_x2; }
    int Y2() const { return m_y2; }
    void SetPoints(int x1, int y1, int x2, int y2);
    uint32_t BorderColor() const { return m_color; }
    void SetBorderColor(uint32_t bgr);
    int BorderWidth() const { return m_width; }
    void SetBorderWidth(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();

    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    uint32_t m_color = 0;
    int m_width = 1;
};
