#include "chat/ChatContext.h"

#include "widgets/WindowFrame.h"

#include <QSize>

#include <ctime>

std::string ChatContext::HistoryTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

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
