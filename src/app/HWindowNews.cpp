// The main window's part in news: it opens the news window that suits the server, keeps at
// most one of each kind, and hands each news event to the window that shows it.

#include "app/AppMessages.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "engine/HLMessages.h"
#include "news/HNews15Window.h"
#include "news/HNewsWindow.h"
#include "news/NewsMessages.h"

namespace {

// Servers above this version have threaded news; the others one flat news text.
constexpr int32_t kFlatNewsVersion = 150;

void Activate(QWidget& window)
{
    window.showNormal();
    window.raise();
    window.activateWindow();
}

}  // namespace

bool HWindow::RouteNews(const kit::Message& message)
{
    using namespace newsmsg;
    switch (message.what) {
        case appmsg::kNews:
            OpenNews();
            return true;
        case H_NEWS_FILE_RECEIVED:
            if (m_news) {
                kit::Message set = message;  // the same hl::FlatNews body
                set.what = kSetNews;
                m_news->MessageReceived(set);
            }
            return true;
        case H_NEWS_POSTED:
            if (m_news) m_news->MessageReceived(message);
            return true;
        case H_NEWS_FOLDER_RECEIVED:
        case H_NEWS_CATEGORY_RECEIVED:
        case H_NEWS_ARTICLE_RECEIVED:
            if (m_news15) m_news15->MessageReceived(message);
            return true;
        case MSG_NEWS_REQUEST_FAILED:
            // Each window picks the refusals of its own requests.
            if (m_news15) m_news15->MessageReceived(message);
            if (m_news) m_news->MessageReceived(message);
            return true;
        case kNews15Closed:
            m_news15 = nullptr;
            return true;
        case kNewsClosed:
            m_news = nullptr;
            return true;
        default:
            return false;
    }
}

void HWindow::OpenNews()
{
    if (!m_app.IsLoggedIn()) return;
    if (m_app.ServerVersion() > kFlatNewsVersion) {
        if (m_news15) return Activate(*m_news15);
        m_news15 = new HNews15Window(m_app.MakeNewsContext(Messenger()));
        m_app.Messenger().SendMessage(
            kit::Message::Of(newsmsg::kFolderRequest, hl::NewsFolderRequest{}));
        m_news15->show();
        return;
    }
    if (m_news) return Activate(*m_news);
    m_news = new HNewsWindow(m_app.MakeNewsContext(Messenger()));
    m_app.Messenger().SendMessage(newsmsg::kNewsRequest);
    m_news->show();
}

void HWindow::CloseNewsWindows()
{
    // A news window shows the old server's news; QPointer forgets a window as it goes.
    if (m_news15) m_news15->close();
    if (m_news) m_news->close();
}

HNews15Window* HWindow::News15Window() const
{
    return m_news15.data();
}

HNewsWindow* HWindow::NewsWindow() const
{
    return m_news.data();
}
