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

// The same body under the engine's code.
kit::Message Recoded(uint32_t what, const kit::Message& from)
{
    kit::Message to = from;
    to.what = what;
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
            ForwardToEngineIfConnected(Recoded(H_POST_THREAD, message));
            return true;
        case kPostNews:
            ForwardToEngineIfConnected(Recoded(H_POST_NEWS, message));
            return true;
        case kFolderRequest:
            ForwardToEngineIfConnected(Recoded(H_NEWS_DIR_REQUEST, message));
            return true;
        case kArticleRequest:
            ForwardToEngineIfConnected(Recoded(H_NEWS_ARTICLE_REQUEST, message));
            return true;
        case kNewsRequest:
            ForwardToEngineIfConnected(kit::Message(H_NEWS_FILE_REQUEST));
            return true;
        default:
            return false;
    }
}
