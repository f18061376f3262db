#pragma once

#include "PixelCanvas.h"

// Shapes shared by several pictures.

// A ball lit from the upper left: shade, then the body a little up and left, then a glint.
inline void Ball(PixelCanvas& c, double cx, double cy, double rx, double ry, char body, char shade,
                 char glint)
{
    c.Ellipse(cx, cy, rx, ry, shade);
    c.Ellipse(cx - 0.6, cy - 0.6, rx - 0.7, ry - 0.7, body);
    if (glint != '.') c.Ellipse(cx - rx * 0.45, cy - ry * 0.5, rx * 0.22, ry * 0.17, glint);
}
