#pragma once

#include "engine/ByteOrder.h"
#include "engine/EngineContext.h"
#include "engine/HLTask.h"
#include "engine/NewsMessages.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <optional>
#include <span>
#include <string>

namespace hl {

// Flat news (one text with posts added to it) and threaded news (bundles, categories and
// their articles): the requests, their replies, and the pending entries that tell a reply
// which bundle, category or article it answers.
class NewsHandler {
public:
    explicit NewsHandler(EngineContext context) : m_context(context) {}

    // Requests.
    void RequestFlatNews();
    void PostFlatNews(const NewsPost& command);
    void RequestFolder(const NewsFolderRequest& command);
    void RequestArticleList(const NewsCategoryRequest& command);
    void RequestArticle(const NewsArticleRequest& command);
    void PostArticle(const NewsArticlePost& command);
    void CreateBundle(const NewsCreate& command);
    void CreateCategory(const NewsCreate& command);
    void DeleteArticle(const NewsArticleDelete& command);
    void DeleteCategory(const NewsCategoryDelete& command);

    // Replies (101, 370, 371, 400) and the server's notice of a flat news post (102).
    void ReceiveFlatNews(std::span<const uint8_t> transaction);
    void ReceivePosted(std::span<const uint8_t> transaction);
    void ReceiveFolder(std::span<const uint8_t> transaction);
    void ReceiveArticleList(std::span<const uint8_t> transaction);
    void ReceiveArticle(std::span<const uint8_t> transaction);
    // A news request refused or left unanswered: its window stops waiting and shows why.
    // Request kinds of other areas are passed over.
    void Failed(TaskType request, std::string text) const;

    // The pending entries (under the list lock): all dropped at a connect, one request's
    // dropped when it failed, and counted.
    void Clear();
    void Drop(const HLTASK& task);
    size_t PendingCount() const;

private:
    struct PendingFolder {
        uint32_t id;
        int32_t index;
    };
    struct PendingArticleList {
        uint32_t id;
        NewsPath path;
    };
    struct PendingArticle {
        uint32_t id;
        NewsPath category;
        uint16_t article;
    };

    // A received text as the windows show it (UTF-8, line feeds), and a text to send as the
    // server keeps it (its encoding, carriage returns).
    std::string Shown(std::string wire) const;
    std::string Written(std::string text) const;
    // "a/b" in the wire encoding, as the request builders take a news path.
    std::string WirePathOf(const NewsPath& path) const;
    // Sends a request nobody waits for; `what` names it when it could not be built.
    void SendUnanswered(const std::optional<Bytes>& request, const char* what);
    // Creates a bundle or a category, with a progress row while it goes out.
    void SendCreate(const std::optional<Bytes>& request, uint32_t id, const NewsCreate& command,
                    const char* label, const char* unsendable,
                    std::initializer_list<int32_t> afterSend);

    EngineContext m_context;
    std::list<PendingFolder> m_folders;
    std::list<PendingArticleList> m_articleLists;
    std::list<PendingArticle> m_articles;
};

}  // namespace hl
