#pragma once

#include <functional>

class QAbstractButton;
class QWidget;

// The keys that close a window the way desktop windows close: Ctrl+W always, Escape where
// closing cannot lose what was typed. escapeAllowed is asked at each press (for example
// "the input is empty"); without it Escape always closes. close() is what they call, so a
// window that hides instead of closing does so by its closeEvent.
namespace WindowKeys {

void AddCloseKeys(QWidget& window, std::function<bool()> escapeAllowed = {});

// The keys of a window in which a text is written and sent: Ctrl+Enter sends from anywhere in
// it, Tab leaves the text (Ctrl+Tab writes a tab into it), and the send button's tool tip says
// so. body is a QTextEdit or a QPlainTextEdit.
void AddComposerKeys(QWidget& window, QWidget& body, QAbstractButton* send,
                     std::function<void()> sendNow);

}  // namespace WindowKeys
