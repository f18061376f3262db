#pragma once

#include <functional>

class QWidget;

// The keys that close a window the way desktop windows close: Ctrl+W always, Escape where
// closing cannot lose what was typed. escapeAllowed is asked at each press (for example
// "the input is empty"); without it Escape always closes. close() is what they call, so a
// window that hides instead of closing does so by its closeEvent.
namespace WindowKeys {

void AddCloseKeys(QWidget& window, std::function<bool()> escapeAllowed = {});

}  // namespace WindowKeys
