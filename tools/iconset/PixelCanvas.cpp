/*
 * Holds a picture as one colour key per pixel. Shapes, Map, Replace and mirroring write through
 * Set, which applies the picture bounds and the clip rectangle. Outline and ShadeEdges build a
 * changed copy and swap it in, so the clip rectangle does not limit them.
 */
#include "PixelCanvas.h"

#include "IconColours.h"

#include <algorithm>
#include <cstdlib>

PixelCanvas::PixelCanvas(int width, int height)
    : m_width(width), m_height(height), m_pixels(size_t(width) * height, kClear)
{
    // Gives m_clip its first value, and needs the width and height already stored.
    ClearClip();
}

void PixelCanvas::SetClip(int x0, int y0, int x1, int y1)
{
    m_clip[0] = x0, m_clip[1] = y0, m_clip[2] = x1, m_clip[3] = y1;
}

void PixelCanvas::ClearClip()
{
    SetClip(0, 0, m_width - 1, m_height - 1);
}

char PixelCanvas::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return kClear;
    return m_pixels[size_t(y) * m_width + x];
}

void PixelCanvas::Set(int x, int y, char colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // SetClip does not reorder corners, so x0 > x1 lets nothing through.
    if (x < m_clip[0] || y < m_clip[1] || x > m_clip[2] || y > m_clip[3]) return;
    m_pixels[size_t(y) * m_width + x] = colour;
}

void PixelCanvas::Rect(int x0, int y0, int x1, int y1, char colour)
{
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Set(x, y, colour);
}

void PixelCanvas::Ellipse(double cx, double cy, double rx, double ry, char colour)
{
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            // Pixel x covers x to x + 1, so a centre of 16 falls between columns 15 and 16 and
            // gives an even width.
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) Set(x, y, colour);
        }
    }
}

void PixelCanvas::Line(int x0, int y0, int x1, int y1, char colour)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Set(x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        // Both steps may happen in one pass, a diagonal move: (9, 1) to (10, 2) takes a single
        // pass.
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void PixelCanvas::Map(int x, int y, std::initializer_list<const char*> rows)
{
    int row = y;
    for (const char* text : rows) {
        for (int i = 0; text[i]; ++i) {
            if (text[i] == '_')
                Set(x + i, row, kClear);
            else if (text[i] != kClear && text[i] != ' ')
                Set(x + i, row, text[i]);
        }
        ++row;
    }
}

void PixelCanvas::Outline(char colour)
{
    // Neighbours are read from the old pixels, so a new outline pixel does not spread further in
    // the same scan.
    std::vector<char> next = m_pixels;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            if (At(x, y) != kClear) continue;
            if (At(x - 1, y) != kClear || At(x + 1, y) != kClear || At(x, y - 1) != kClear ||
                At(x, y + 1) != kClear)
                next[size_t(y) * m_width + x] = colour;
        }
    }
    m_pixels = std::move(next);
}

void PixelCanvas::Replace(char from, char to)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (At(x, y) == from) Set(x, y, to);
}

void PixelCanvas::ShadeEdges(char body, char shade)
{
    std::vector<char> next = m_pixels;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            // At gives kClear past the edges, so body pixels in the last column or row are shaded
            // too.
            if (At(x, y) == body && (At(x + 1, y) == kClear || At(x, y + 1) == kClear))
                next[size_t(y) * m_width + x] = shade;
        }
    }
    m_pixels = std::move(next);
}

void PixelCanvas::MirrorLeftToRight()
{
    // With 32 columns, 0 goes to 31 and 15 to 16. Clear pixels are copied too, replacing what the
    // right half held.
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width / 2; ++x) Set(m_width - 1 - x, y, At(x, y));
}
