// The file and news commands of the terminal client.

#include "cli/CliCommands.h"

#include "cli/CliPath.h"
#include "cli/CliPrinter.h"
#include "cli/CliText.h"
#include "engine/FileMessages.h"
#include "engine/HLMessages.h"

namespace {

// The listing index of ls; the engine shows index 0 nowhere.
constexpr int32_t kListIndex = 1;
constexpr int32_t kNewsFolderIndex = 1;

}  // namespace

hl::NewsPath CliCommands::NewsPath(const std::string& path) const
{
    // Typed names: the engine writes them in the server's encoding.
    hl::NewsPath news;
    for (std::string& level : CliPath::Levels(path)) news.push_back(hl::WireName::Typed(level));
    return news;
}

std::optional<kit::Message> CliCommands::Request(CliSession& session, kit::Message request,
                                                 uint32_t answer)
{
    std::optional<kit::Message> reply;
    const CliSession::Status status =
        session.Request(std::move(request), [&](const kit::Message& m) {
            if (m.what != answer) return false;
            reply = m;
            return true;
        });
    if (status != CliSession::Status::Ok) {
        m_requestExit = Report(status, session);
        return std::nullopt;
    }
    if (!reply) {
        Complain("the server's answer said nothing");
        m_requestExit = int(CliTable::Exit::Failed);
    }
    return reply;
}

int CliCommands::List(CliSession& session, CliPrinter& printer)
{
    kit::Message request = kit::Message::Of(
        H_FILE_LIST_REQUEST, hl::FileListRequest{CliPath::Typed(m_options.path), kListIndex});
    std::optional<hl::FileList> listing;
    const CliSession::Status status =
        session.Request(std::move(request), [&](const kit::Message& m) {
            const auto* list = m.Body<hl::FileList>();
            if (m.what != H_FILE_LIST_RECEIVED || !list || list->index != kListIndex) return false;
            listing = *list;
            return true;
        });
    if (status != CliSession::Status::Ok) return Report(status, session);
    if (!listing) {
        Complain("the server's answer said nothing");
        return 1;
    }
    for (const hl::FileEntry& entry : listing->entries) {
        std::optional<int64_t> modified;
        if (listing->dated) modified = entry.modified;
        printer.FileEntry(entry.type, entry.creator, entry.size, entry.name.text, modified);
    }
    return 0;
}

int CliCommands::FileInfo(CliSession& session, CliPrinter& printer)
{
    const auto info = Request(
        session,
        kit::Message::Of(H_FILE_INFO_REQUEST, hl::FileInfoRequest{CliPath::Typed(m_options.path)}),
        MSG_FILE_INFO_RECEIVED);
    if (!info) return m_requestExit;
    const auto* body = info->Body<hl::FileInfo>();
    printer.FileInfo(body ? *body : hl::FileInfo{});
    return 0;
}

int CliCommands::MakeFolder(CliSession& session)
{
    std::vector<std::string> levels = CliPath::Levels(m_options.path);
    const std::string name = levels.back();
    levels.pop_back();
    return PostAndConfirm(
        session, kit::Message::Of(H_MAKE_FOLDER, hl::NewFolder{CliPath::Typed(levels), name}));
}

int CliCommands::Move(CliSession& session)
{
    return PostAndConfirm(
        session,
        kit::Message::Of(H_MOVE_FILE, hl::FileMove{CliPath::Typed(m_options.path),
                                                   CliPath::Typed(m_options.destination)}));
}

int CliCommands::News(CliSession& session, CliPrinter& printer)
{
    const auto news = Request(session, kit::Message(H_NEWS_FILE_REQUEST), H_NEWS_FILE_RECEIVED);
    if (!news) return m_requestExit;
    const auto* text = news->Body<hl::FlatNews>();
    printer.NewsText(text ? text->text : std::string());
    return 0;
}

int CliCommands::NewsFolders(CliSession& session, CliPrinter& printer)
{
    const auto folder =
        Request(session,
                kit::Message::Of(H_NEWS_DIR_REQUEST,
                                 hl::NewsFolderRequest{NewsPath(m_options.path), kNewsFolderIndex}),
                H_NEWS_FOLDER_RECEIVED);
    if (!folder) return m_requestExit;
    if (const auto* entries = folder->Body<hl::NewsFolder>()) {
        for (const hl::NewsFolderItem& entry : entries->entries)
            printer.NewsFolderEntry(entry.name.text, entry.type, entry.count);
    }
    return 0;
}

int CliCommands::Articles(CliSession& session, CliPrinter& printer)
{
    const auto category =
        Request(session,
                kit::Message::Of(H_NEWS_CATEGORY_REQUEST,
                                 hl::NewsCategoryRequest{NewsPath(m_options.path)}),
                H_NEWS_CATEGORY_RECEIVED);
    if (!category) return m_requestExit;
    if (const auto* list = category->Body<hl::NewsArticleList>()) {
        // The time is the bit pattern of a signed 32-bit count, as it always was here.
        for (const hl::NewsArticleEntry& article : list->articles)
            printer.ArticleEntry(article.id, article.parentId, int32_t(article.time),
                                 article.sender, article.subject);
    }
    return 0;
}

int CliCommands::Article(CliSession& session, CliPrinter& printer)
{
    const auto reply = Request(
        session,
        kit::Message::Of(
            H_NEWS_ARTICLE_REQUEST,
            hl::NewsArticleRequest{NewsPath(m_options.path), uint16_t(m_options.articleId)}),
        H_NEWS_ARTICLE_RECEIVED);
    if (!reply) return m_requestExit;
    const auto* article = reply->Body<hl::NewsArticle>();
    if (!article) return 1;
    printer.Article(article->subject, article->sender, article->date, article->text);
    return 0;
}

int CliCommands::PostArticle(CliSession& session)
{
    // The engine converts the texts and their line breaks itself.
    return PostAndConfirm(
        session,
        kit::Message::Of(H_POST_THREAD,
                         hl::NewsArticlePost{NewsPath(m_options.path), uint16_t(m_options.replyTo),
                                             m_options.subject, m_options.text}));
}
