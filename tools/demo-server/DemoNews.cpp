#include "DemoNews.h"

#include "engine/HLProtocol.h"

#include <algorithm>
#include <set>

namespace demo {

struct DemoNews::Node {
    std::string name;
    bool category = false;
    std::vector<std::unique_ptr<Node>> children;  // a bundle's items
    std::vector<Article> articles;                // a category's, oldest first
    uint32_t nextId = 1;

    Node* Child(const std::string& wanted) const
    {
        for (const auto& child : children) {
            if (child->name == wanted) return child.get();
        }
        return nullptr;
    }
};

DemoNews::DemoNews() : m_root(std::make_unique<Node>()) {}

DemoNews::~DemoNews() = default;

DemoNews::Node* DemoNews::Find(const Levels& path) const
{
    Node* node = m_root.get();
    for (const std::string& level : path) {
        if (node->category) return nullptr;
        node = node->Child(level);
        if (!node) return nullptr;
    }
    return node;
}

std::string DemoNews::Flat() const
{
    std::lock_guard guard(m_lock);
    return m_flat;
}

std::string DemoNews::PostFlat(const std::string& poster, const std::string& text)
{
    // The usual look of a post: who and when, the text, and a rule under it.
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%b %d %H:%M", &local);
    std::string post =
        "From " + poster + " (" + when + "):\r\r" + text + "\r" + std::string(58, '_') + "\r";
    // The news and each post travel in one field, whose length is 16 bits: the oldest part
    // gives way.
    post.resize(std::min(post.size(), hl::kMaxFieldData));
    std::lock_guard guard(m_lock);
    m_flat = post + m_flat;
    m_flat.resize(std::min(m_flat.size(), hl::kMaxFieldData));
    return post;
}

std::optional<std::vector<DemoNews::Item>> DemoNews::List(const Levels& bundle) const
{
    std::lock_guard guard(m_lock);
    const Node* node = Find(bundle);
    if (!node || node->category) return std::nullopt;
    std::vector<Item> items;
    for (const auto& child : node->children) {
        const size_t count = child->category ? child->articles.size() : child->children.size();
        items.push_back({child->name, child->category, uint16_t(std::min<size_t>(count, 65535))});
    }
    return items;
}

std::optional<std::vector<DemoNews::Article>> DemoNews::Articles(const Levels& category) const
{
    std::lock_guard guard(m_lock);
    const Node* node = Find(category);
    if (!node || !node->category) return std::nullopt;
    return node->articles;
}

std::optional<DemoNews::Reading> DemoNews::Read(const Levels& category, uint32_t id) const
{
    std::lock_guard guard(m_lock);
    const Node* node = Find(category);
    if (!node || !node->category) return std::nullopt;
    const auto& articles = node->articles;
    const auto it = std::find_if(articles.begin(), articles.end(),
                                 [id](const Article& a) { return a.id == id; });
    if (it == articles.end()) return std::nullopt;
    Reading reading;
    reading.article = *it;
    if (it != articles.begin()) reading.previous = std::prev(it)->id;
    if (std::next(it) != articles.end()) reading.next = std::next(it)->id;
    for (const Article& a : articles) {
        if (a.parent == id) {
            reading.firstChild = a.id;
            break;
        }
    }
    return reading;
}

DemoNews::Outcome DemoNews::Add(const Levels& parent, const std::string& name, bool category)
{
    if (name.empty() || name.size() > 255) return "A name must have 1 to 255 characters.";
    std::lock_guard guard(m_lock);
    Node* node = Find(parent);
    if (!node || node->category) return "That news folder does not exist.";
    if (node->Child(name)) return "Something named \"" + name + "\" is already there.";
    auto child = std::make_unique<Node>();
    child->name = name;
    child->category = category;
    node->children.push_back(std::move(child));
    return {};
}

DemoNews::Outcome DemoNews::AddBundle(const Levels& parent, const std::string& name)
{
    return Add(parent, name, false);
}

DemoNews::Outcome DemoNews::AddCategory(const Levels& parent, const std::string& name)
{
    return Add(parent, name, true);
}

DemoNews::Outcome DemoNews::Post(const Levels& category, uint32_t replyTo, Article article,
                                 uint32_t* id)
{
    // Titles and posters travel with a one-byte length in article lists.
    if (article.title.empty()) return "An article needs a subject.";
    if (article.title.size() > 255) article.title.resize(255);
    if (article.poster.size() > 255) article.poster.resize(255);
    std::lock_guard guard(m_lock);
    Node* node = Find(category);
    if (!node || !node->category) return "That news category does not exist.";
    if (replyTo != 0 && std::none_of(node->articles.begin(), node->articles.end(),
                                     [replyTo](const Article& a) { return a.id == replyTo; })) {
        return "The article this replies to is gone.";
    }
    // Ids travel as 16 bits in some requests: keep them there.
    if (node->nextId > 65535) return "This category is full.";
    article.id = node->nextId++;
    article.parent = replyTo;
    if (article.posted == 0) article.posted = std::time(nullptr);
    if (id) *id = article.id;
    node->articles.push_back(std::move(article));
    return {};
}

DemoNews::Outcome DemoNews::RemoveArticle(const Levels& category, uint32_t id)
{
    if (id == 0) return "There is no such article.";
    std::lock_guard guard(m_lock);
    Node* node = Find(category);
    if (!node || !node->category) return "That news category does not exist.";
    auto& articles = node->articles;
    std::set<uint32_t> doomed{id};
    // Articles come after the ones they answer, so one pass finds every reply below `id`.
    for (const Article& a : articles) {
        if (doomed.count(a.parent)) doomed.insert(a.id);
    }
    const size_t before = articles.size();
    std::erase_if(articles, [&](const Article& a) { return doomed.count(a.id) != 0; });
    if (articles.size() == before) return "There is no such article.";
    return {};
}

DemoNews::Outcome DemoNews::RemoveItem(const Levels& path)
{
    if (path.empty()) return "The news itself cannot be deleted.";
    std::lock_guard guard(m_lock);
    Node* parent = Find(Levels(path.begin(), path.end() - 1));
    if (!parent || parent->category || !parent->Child(path.back())) {
        return "There is nothing named \"" + path.back() + "\" there.";
    }
    std::erase_if(parent->children, [&](const auto& child) { return child->name == path.back(); });
    return {};
}

}  // namespace demo
