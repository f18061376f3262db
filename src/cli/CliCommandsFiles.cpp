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

std::string CliCommands::NewsPath(const std::string& path) const
{
    const CliText text(m_encoding);
    std::string news;
    for (const std::string& level : CliPath::Levels(path)) {
        if (!news.empty()) news += '/';
        news += text.Wire(level);
    }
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
    printer.NewsText(news->GetString("news"));
    return 0;
}

int CliCommands::NewsFolders(CliSession& session, CliPrinter& printer)
{
    kit::Message request(H_NEWS_DIR_REQUEST);
    request.AddString("path", NewsPath(m_options.path));
    request.AddInt32("index", kNewsFolderIndex);
    const auto folder = Request(session, std::move(request), H_NEWS_FOLDER_RECEIVED);
    if (!folder) return m_requestExit;
    for (size_t i = 0; i < folder->CountValues("name"); ++i) {
        printer.NewsFolderEntry(folder->GetString("name", {}, i), folder->GetInt16("type", 0, i),
                                uint16_t(folder->GetInt16("posted", 0, i)));
    }
    return 0;
}

int CliCommands::Articles(CliSession& session, CliPrinter& printer)
{
    kit::Message request(H_NEWS_CATEGORY_REQUEST);
    request.AddString("path", NewsPath(m_options.path));
    const auto category = Request(session, std::move(request), H_NEWS_CATEGORY_RECEIVED);
    if (!category) return m_requestExit;
    for (size_t i = 0; i < category->CountValues("subject"); ++i) {
        printer.ArticleEntry(uint16_t(category->GetInt16("index", 0, i)),
                             uint32_t(category->GetInt32("parent_id", 0, i)),
                             category->GetInt32("time", 0, i), category->GetString("sender", {}, i),
                             category->GetString("subject", {}, i));
    }
    return 0;
}

int CliCommands::Article(CliSession& session, CliPrinter& printer)
{
    kit::Message request(H_NEWS_ARTICLE_REQUEST);
    request.AddString("category", NewsPath(m_options.path));
    request.AddInt16("thread", int16_t(m_options.articleId));
    const auto article = Request(session, std::move(request), H_NEWS_ARTICLE_RECEIVED);
    if (!article) return m_requestExit;
    printer.Article(article->GetString("subject"), article->GetString("sender"),
                    article->GetString("date"), article->GetString("content"));
    return 0;
}

int CliCommands::PostArticle(CliSession& session)
{
    const CliText text(m_encoding);
    kit::Message request(H_POST_THREAD);
    request.AddString("category", NewsPath(m_options.path));
    request.AddString("subject", text.Wire(m_options.subject));
    request.AddString("message", text.Wire(m_options.text));
    request.AddInt16("reply_thread", int16_t(m_options.replyTo));
    request.AddInt16("parent_thread", 0);
    return PostAndConfirm(session, std::move(request));
}
