#include "chat/ChatContext.h"

#include "widgets/WindowFrame.h"

#include <QSize>

void ChatContext::SaveFrame(const char* key, const QWidget& window) const
{
    WindowFrame::Save(prefs, key, window);
}

void ChatContext::PlaceFrame(const char* key, QWidget& window, QSize firstSize) const
{
    WindowFrame::Place(prefs, key, window, firstSize);
}

bool ChatContext::LoadFrame(const char* key, QWidget& window) const
{
    return WindowFrame::Load(prefs, key, window);
}
