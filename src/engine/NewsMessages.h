#pragma once

// Typed bodies of the news commands and of the events the engine posts for them: the flat news
// text and threaded news (bundles, categories and their articles). Texts are UTF-8; a bundle's
// or category's name keeps the server's bytes beside its text, so that a path built from names
// goes back to the server exactly as it came.

#include "engine/HLTask.h"
#include "engine/WireName.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hl {

// A path in threaded news: its bundles and the category, outermost first; the root has none.
using NewsPath = WirePath;

// --- Commands ---
// H_NEWS_FILE_REQUEST takes no body.
struct NewsPost {  // H_POST_NEWS: a post added to the flat news
    std::string text;
};
struct NewsFolderRequest {  // H_NEWS_DIR_REQUEST: a bundle's contents (the root: empty path)
    NewsPath path;
    // The requester's number for the bundle, given back with the contents.
    int32_t index = 0;
};
struct NewsCategoryRequest {  // H_NEWS_CATEGORY_REQUEST: a category's article list
    NewsPath path;
};
struct NewsArticleRequest {  // H_NEWS_ARTICLE_REQUEST
    NewsPath category;
    uint16_t article = 0;
};
struct NewsArticlePost {  // H_POST_THREAD
    NewsPath category;
    uint16_t replyTo = 0;  // the article replied to; 0 starts a thread
    std::string subject;
    std::string text;  // line feeds allowed
};
// H_NEWS_CREATE_FOLDER (a bundle) and H_NEWS_CREATE_CATEGORY, inside `in`.
struct NewsCreate {
    NewsPath in;
    std::string name;
};
struct NewsArticleDelete {  // H_NEWS_DELETE_THREAD
    NewsPath category;
    uint16_t article = 0;
};
struct NewsCategoryDelete {  // H_NEWS_DELETE_CATEGORY: a bundle or a category
    NewsPath path;
};

// --- Events ---
// H_NEWS_FILE_RECEIVED: the whole flat news; H_NEWS_POSTED (to the main window): one new post.
struct FlatNews {
    std::string text;
};
struct NewsFolderItem {
    enum Type : uint16_t { kBundle = 2, kCategory = 3 };
    WireName name;
    uint16_t type = 0;
    uint16_t count = 0;  // what it holds, as the server counts it
    bool operator==(const NewsFolderItem&) const = default;
};
struct NewsFolder {     // H_NEWS_FOLDER_RECEIVED, posted also with no entry
    int32_t index = 0;  // the request's (0 when none was recorded)
    std::vector<NewsFolderItem> entries;
};
struct NewsArticleEntry {
    std::string subject;
    std::string sender;
    uint32_t time = 0;      // seconds since 1970
    uint32_t parentId = 0;  // 0 starts a thread
    uint16_t id = 0;        // the article id's low 16 bits: articles are known by 16-bit ids
    bool operator==(const NewsArticleEntry&) const = default;
};
struct NewsArticleList {  // H_NEWS_CATEGORY_RECEIVED
    NewsPath category;    // the request's (empty when none was recorded)
    std::vector<NewsArticleEntry> articles;
};
struct NewsArticle {  // H_NEWS_ARTICLE_RECEIVED; each text "" when the reply lacks it
    // What the request asked for (empty and 0 when the reply matches no recorded request):
    // the window may have moved on to another article meanwhile.
    NewsPath category;
    uint16_t article = 0;
    std::string subject;
    std::string sender;
    std::string date;  // a local time text ending in a line feed, "" without a date
    std::string text;
};
struct NewsRequestFailed {         // MSG_NEWS_REQUEST_FAILED
    TaskType request = TASK_NONE;  // TASK_NEWS_FILE, _FOLDER, _CATEGORY or _ARTICLE
    std::string text;              // the server's reason, "" when it gave none
};

}  // namespace hl
