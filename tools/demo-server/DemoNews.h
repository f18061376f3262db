#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace demo {

// The demo server's news, in memory: the flat news text that posts are added to, and the
// threaded news, a tree of bundles and categories whose articles form threads. Paths are the
// levels from the root. One lock guards everything.
class DemoNews {
public:
    using Levels = std::vector<std::string>;

    struct Item {  // one row of a bundle's listing
        std::string name;
        bool category = false;
        uint16_t count = 0;  // items of a bundle, articles of a category
    };

    struct Article {
        uint32_t id = 0;
        uint32_t parent = 0;  // 0 for the first article of a thread
        std::string title;
        std::string poster;
        std::time_t posted = 0;
        std::string text;
    };

    // An article with its neighbours, as the reply to a reading names them (0: none).
    struct Reading {
        Article article;
        uint32_t previous = 0;
        uint32_t next = 0;
        uint32_t firstChild = 0;
    };

    using Outcome = std::string;  // empty when done, else why not

    DemoNews();
    ~DemoNews();
    DemoNews(const DemoNews&) = delete;
    DemoNews& operator=(const DemoNews&) = delete;

    std::string Flat() const;
    // Puts a post on top of the flat news and gives it as it was added.
    std::string PostFlat(const std::string& poster, const std::string& text);

    std::optional<std::vector<Item>> List(const Levels& bundle) const;
    std::optional<std::vector<Article>> Articles(const Levels& category) const;
    std::optional<Reading> Read(const Levels& category, uint32_t id) const;

    Outcome AddBundle(const Levels& parent, const std::string& name);
    Outcome AddCategory(const Levels& parent, const std::string& name);
    // `replyTo` 0 starts a thread; the new article's id goes to `id` when given.
    Outcome Post(const Levels& category, uint32_t replyTo, Article article, uint32_t* id = nullptr);
    // An article and its replies.
    Outcome RemoveArticle(const Levels& category, uint32_t id);
    Outcome RemoveItem(const Levels& path);

private:
    struct Node;
    Node* Find(const Levels& path) const;
    Outcome Add(const Levels& parent, const std::string& name, bool category);

    mutable std::mutex m_lock;
    std::string m_flat;
    std::unique_ptr<Node> m_root;
};

}  // namespace demo
