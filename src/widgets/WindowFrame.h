#pragma once

class HPrefs;
class QWidget;
class QSize;

// Window frames in the settings, as every window that remembers its place keeps them.
namespace WindowFrame {

// Writes the window's frame under key and stores the settings at once.
void Save(HPrefs& prefs, const char* key, const QWidget& window);
// Moves the window to the frame stored under key; false when there is none worth using.
bool Load(const HPrefs& prefs, const char* key, QWidget& window);
// Where a window that keeps its frame under key opens: the frame the user left it in (kept
// wholly on the screen); else, as long as the key holds only the frame every new settings
// file starts with, firstSize cascaded from the window the user works in. Another window of
// its kind at the same place is not covered.
void Place(const HPrefs& prefs, const char* key, QWidget& window, QSize firstSize);

}  // namespace WindowFrame
