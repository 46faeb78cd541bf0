#pragma once
// Window geometry and colours as the windows give them: places and sizes in twips
// (15 twips to a pixel), colours as 24-bit numbers with blue in the high byte.

#include <QColor>
#include <QRect>
#include <cstdint>

constexpr int TwipsPerPixel = 15;

constexpr int Twips(int twips) {
    return (twips + (twips >= 0 ? TwipsPerPixel / 2 : -TwipsPerPixel / 2)) / TwipsPerPixel;
}
constexpr int PixelsToTwips(int pixels) {
    return pixels * TwipsPerPixel;
}

inline QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

// &HCF0000 is red 0, green 0, blue 207.
inline QColor BgrColor(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
inline uint32_t ToBgr(const QColor& c) {
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}
