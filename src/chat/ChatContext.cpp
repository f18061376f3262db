#include "chat/ChatContext.h"

#include "widgets/WindowFrame.h"

void ChatContext::SaveFrame(const char* key, const QWidget& window) const
{
    WindowFrame::Save(prefs, key, window);
}

bool ChatContext::LoadFrame(const char* key, QWidget& window) const
{
    return WindowFrame::Load(prefs, key, window);
}
