#pragma once

class HPrefs;
class QWidget;

// Window frames in the settings, as every window that remembers its place keeps them.
namespace WindowFrame {

// Writes the window's frame under key and stores the settings at once.
void Save(HPrefs& prefs, const char* key, const QWidget& window);
// Moves the window to the frame stored under key; false when there is none worth using.
bool Load(const HPrefs& prefs, const char* key, QWidget& window);

}  // namespace WindowFrame
