#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// A small picture under construction: one colour key (see IconColours.h) per pixel.
class PixelCanvas {
public:
    PixelCanvas(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // kClear outside the picture.
    char At(int x, int y) const;

    // Every drawing call clips to the picture, and to the clip rectangle while one is set
    // (corners inclusive).
    void SetClip(int x0, int y0, int x1, int y1);
    void ClearClip();
    void Set(int x, int y, char colour);
    // Corners inclusive.
    void Rect(int x0, int y0, int x1, int y1, char colour);
    // Pixels whose centres lie inside the ellipse.
    void Ellipse(double cx, double cy, double rx, double ry, char colour);
    void Line(int x0, int y0, int x1, int y1, char colour);
    // Rows of colour keys with the first at (x, y); '.' leaves a pixel as it is, '_' clears it.
    void Map(int x, int y, std::initializer_list<const char*> rows);
    // Clear pixels next to a drawn one (left, right, above, below) take the colour.
    void Outline(char colour);
    // Inside the clip rectangle.
    void Replace(char from, char to);
    // Pixels of `body` with a clear pixel to their right or below take `shade`: light from the
    // upper left.
    void ShadeEdges(char body, char shade);
    void MirrorLeftToRight();

private:
    int m_width;
    int m_height;
    std::vector<char> m_pixels;
    int m_clip[4];
};
