#pragma once

#include <QRect>

class QScreen;
class QWidget;

// Where windows open when no stored frame says otherwise.
namespace WindowPlacement {

// A main window's first frame: about two thirds of the screen's available area, centred.
QRect FirstFrame(const QRect& available);
QRect FirstFrame(const QScreen* screen);

// Moves `window` beside `anchor` (to its right when it fits on the screen, else to its left),
// their tops level, when the two overlap; a window already clear of the anchor stays put.
void PlaceBeside(QWidget& window, const QWidget& anchor);

}  // namespace WindowPlacement
