#pragma once

#include "FakeHotlineConnection.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobtest {

// The news of the fake server: threaded news (bundles holding bundles and categories,
// categories holding articles) and the flat news text of older servers. It answers the news
// transactions as a server does and changes itself by the posts, creations and deletions it
// receives. Thread-safe: sessions of the standalone server share one board.
//
// The sample board:
//   Announcements/            a bundle
//     General                 a category: "Welcome" with a reply three deep, and "Rules"
//     Archive/                a bundle with the category "Old"
//   Community/                a bundle with the empty category "Trading"
//   Staff Only                a category whose article list is refused
class FakeNewsBoard {
public:
    struct Article {
        uint32_t id = 0;
        uint32_t parent = 0;  // 0 starts a thread
        std::string title;
        std::string poster;
        std::string text;
        int64_t when = 0;  // seconds since 1970
    };

    static constexpr const char* kRefusedText = "You are not allowed to read this category.";

    FakeNewsBoard();

    // True for the transaction types Answer knows.
    static bool Handles(uint16_t type);

    // The reply to a news request from the user nick. A flat news post also gives the text to
    // announce to everyone (transaction 102) in *announcement.
    WireBuilder Answer(const FakeHotlineConnection::Transaction& request, std::string_view nick,
                       std::optional<std::string>* announcement = nullptr);

    std::string FlatNews() const;
    // The articles of a category ("a/b"), in the order the server lists them.
    std::vector<Article> Articles(std::string_view category) const;
    // Replaces a category's articles (tests with long lists); false when there is no such
    // category.
    bool SetArticles(std::string_view category, std::vector<Article> articles);

private:
    struct Node {
        Node() = default;
        Node(std::string name, bool bundle) : name(std::move(name)), bundle(bundle) {}
        std::string name;
        bool bundle = true;
        bool refused = false;
        std::vector<Node> children;
        std::vector<Article> articles;
        uint32_t nextId = 1;
    };

    Node* Find(const std::vector<std::string>& levels);
    const Node* Find(const std::vector<std::string>& levels) const;

    mutable std::mutex m_lock;
    Node m_root;
    std::string m_flatNews;
};

}  // namespace kobtest
