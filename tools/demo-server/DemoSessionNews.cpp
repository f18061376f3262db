// The news transactions of a demo session: the flat news and its posts, and the threaded
// news with its bundles, categories and articles.

#include "DemoSession.h"

#include "DemoSite.h"
#include "DemoWire.h"

#include "engine/HLProtocol.h"

namespace demo {

namespace {

// Reply fields of the threaded news that clients read but never send.
constexpr uint16_t kFieldArticleList = 321;
constexpr uint16_t kFieldNewsItem = 323;
constexpr uint16_t kFieldPreviousArticle = 331;
constexpr uint16_t kFieldNextArticle = 332;
constexpr uint16_t kFieldParentArticle = 335;
constexpr uint16_t kFieldFirstChildArticle = 336;

constexpr const char* kDamagedPath = "The news path of the request is damaged.";

}  // namespace

void DemoSession::FlatNews(const Transaction& t, const hl::FieldList&)
{
    Send(Reply(t).AddText(hl::FIELD_DATA, m_site.news.Flat()));
}

void DemoSession::PostFlatNews(const Transaction& t, const hl::FieldList& fields)
{
    const std::string text = fields.Text(hl::FIELD_DATA);
    if (text.empty()) return Refuse(t, "There is nothing to post.");
    const std::string post = m_site.news.PostFlat(Nick(), text);
    Send(Reply(t));
    m_site.lobby.Broadcast(
        DemoConnection::Unsolicited(hl::TRAN_NEWS_POSTED).AddText(hl::FIELD_DATA, post));
}

void DemoSession::NewsList(const Transaction& t, const hl::FieldList& fields)
{
    const auto path = wire::Levels(fields, hl::FIELD_NEWS_PATH);
    if (!path) return Refuse(t, kDamagedPath);
    const auto items = m_site.news.List(*path);
    if (!items) return Refuse(t, "That news folder does not exist.");
    auto reply = Reply(t);
    for (const auto& item : *items) reply.AddBytes(kFieldNewsItem, wire::NewsItem(item));
    Send(reply);
}

void DemoSession::NewsArticles(const Transaction& t, const hl::FieldList& fields)
{
    const auto path = wire::Levels(fields, hl::FIELD_NEWS_PATH);
    if (!path) return Refuse(t, kDamagedPath);
    const auto articles = m_site.news.Articles(*path);
    if (!articles) return Refuse(t, "That news category does not exist.");
    Send(Reply(t).AddBytes(kFieldArticleList, wire::ArticleList(*articles)));
}

void DemoSession::NewsArticle(const Transaction& t, const hl::FieldList& fields)
{
    const auto path = wire::Levels(fields, hl::FIELD_NEWS_PATH);
    if (!path) return Refuse(t, kDamagedPath);
    const auto reading = m_site.news.Read(*path, fields.Integer(hl::FIELD_ARTICLE_ID, 0));
    if (!reading) return Refuse(t, "That article is gone.");
    const DemoNews::Article& a = reading->article;
    Send(Reply(t)
             .AddText(hl::FIELD_ARTICLE_TITLE, a.title)
             .AddText(hl::FIELD_ARTICLE_POSTER, a.poster)
             .AddBytes(hl::FIELD_ARTICLE_DATE, wire::Date(a.posted))
             .AddInt32(kFieldPreviousArticle, reading->previous)
             .AddInt32(kFieldNextArticle, reading->next)
             .AddInt32(kFieldParentArticle, a.parent)
             .AddInt32(kFieldFirstChildArticle, reading->firstChild)
             .AddText(hl::FIELD_ARTICLE_FLAVOR, hl::kArticleFlavor)
             .AddText(hl::FIELD_ARTICLE_DATA, a.text));
}

void DemoSession::NewsPost(const Transaction& t, const hl::FieldList& fields)
{
    const auto path = wire::Levels(fields, hl::FIELD_NEWS_PATH);
    if (!path) return Refuse(t, kDamagedPath);
    DemoNews::Article article;
    article.title = fields.Text(hl::FIELD_ARTICLE_TITLE);
    article.poster = Nick();
    article.text = fields.Text(hl::FIELD_ARTICLE_DATA);
    Answer(t, m_site.news.Post(*path, fields.Integer(hl::FIELD_ARTICLE_ID, 0), article));
}

void DemoSession::NewsChange(const Transaction& t, const hl::FieldList& fields)
{
    const auto path = wire::Levels(fields, hl::FIELD_NEWS_PATH);
    if (!path) return Refuse(t, kDamagedPath);
    switch (t.Type()) {
        case hl::TRAN_NEWS_DELETE_THREAD:
            return Answer(t,
                          m_site.news.RemoveArticle(*path, fields.Integer(hl::FIELD_ARTICLE_ID)));
        case hl::TRAN_NEWS_DELETE_CATEGORY:
            return Answer(t, m_site.news.RemoveItem(*path));
        case hl::TRAN_NEWS_CREATE_FOLDER:
            return Answer(t, m_site.news.AddBundle(*path, fields.Text(hl::FIELD_FILE_NAME)));
        default:
            return Answer(
                t, m_site.news.AddCategory(*path, fields.Text(hl::FIELD_NEWS_CATEGORY_NAME)));
    }
}

}  // namespace demo
