// The application's part in news: the news windows' requests become engine commands while a
// connection is up, and the engine's news events go to the main window, which keeps the news
// windows.

#include "app/HApp.h"
#include "app/HWindow.h"
#include "engine/HLMessages.h"
#include "engine/HotlineClient.h"
#include "news/NewsContext.h"
#include "news/NewsMessages.h"

namespace {

// Copies the named fields of from into a new message with code what.
kit::Message Rewritten(uint32_t what, const kit::Message& from,
                       std::initializer_list<const char*> names)
{
    kit::Message to(what);
    for (const char* name : names) {
        std::string text;
        int32_t number32;
        int16_t number16;
        if (from.FindString(name, &text)) {
            to.AddString(name, text);
        } else if (from.FindInt32(name, &number32)) {
            to.AddInt32(name, number32);
        } else if (from.FindInt16(name, &number16)) {
            to.AddInt16(name, number16);
        }
    }
    return to;
}

}  // namespace

NewsContext HApp::MakeNewsContext(kit::Messenger owner)
{
    return NewsContext{
        Prefs(),
        Messenger(),
        EngineMessenger(),
        std::move(owner),
        [this](const char* key, kit::Rect* frame) { return LoadRect(key, frame); },
        [this](const char* key, const kit::Rect& frame) { SaveRect(key, frame); },
        // Until the server has said what the user may do, everything is offered.
        [this](AccessBits::Bit right) {
            const std::optional<AccessBits> access = m_engine->Access();
            return !access || access->Allows(right);
        },
    };
}

bool HApp::RouteNews(const kit::Message& message)
{
    using namespace newsmsg;
    switch (message.what) {
        case H_NEWS_FILE_RECEIVED:
        case H_NEWS_FOLDER_RECEIVED:
        case H_NEWS_CATEGORY_RECEIVED:
        case H_NEWS_ARTICLE_RECEIVED:
        case MSG_NEWS_REQUEST_FAILED:
            m_mainWindow->MessageReceived(message);
            return true;
        case H_NEWS_CATEGORY_REQUEST:
            ForwardToEngineIfConnected(message);
            return true;
        case kPostThread:
            ForwardToEngineIfConnected(
                Rewritten(H_POST_THREAD, message,
                          {"message", "category", "subject", "reply_thread", "parent_thread"}));
            return true;
        case kPostNews:
            ForwardToEngineIfConnected(Rewritten(H_POST_NEWS, message, {"text"}));
            return true;
        case kFolderRequest:
            ForwardToEngineIfConnected(Rewritten(H_NEWS_DIR_REQUEST, message, {"path", "index"}));
            return true;
        case kArticleRequest:
            ForwardToEngineIfConnected(
                Rewritten(H_NEWS_ARTICLE_REQUEST, message, {"category", "thread"}));
            return true;
        case kNewsRequest:
            ForwardToEngineIfConnected(kit::Message(H_NEWS_FILE_REQUEST));
            return true;
        default:
            return false;
    }
}
