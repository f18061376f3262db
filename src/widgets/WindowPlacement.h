#pragma once

#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Where windows open when no stored frame says otherwise.
namespace WindowPlacement {

// A main window's first frame: about two thirds of the screen's available area, centred.
QRect FirstFrame(const QRect& available);
QRect FirstFrame(const QScreen* screen);

// Moves `window` beside `anchor` when the two overlap: to its right, else its left, below or
// above, whichever first holds all of it on the screen; where none does, a step down and right
// of the active window's top left (the anchor's when it is the active one). A window already
// clear of the anchor stays put.
void PlaceBeside(QWidget& window, const QWidget& anchor);

// A window opening for the first time: size (never more than the screen holds), its top left
// a step below and right of the window the user works in, wholly on the screen.
void Cascade(QWidget& window, QSize size);
// Shrinks and moves the window until the whole of it, title bar included, is on a screen.
void KeepOnScreen(QWidget& window);
// Another open window of the same kind at the same place: this one steps down and right of it.
void AvoidCovering(QWidget& window);

}  // namespace WindowPlacement
