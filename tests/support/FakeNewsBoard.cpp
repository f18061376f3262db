#include "FakeNewsBoard.h"

#include "engine/HLProtocol.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace kobtest {

namespace {

constexpr uint16_t FIELD_NEWS_ARTICLE_LIST = 321;
constexpr uint16_t FIELD_NEWS_FOLDER_ITEM = 323;
constexpr uint16_t FIELD_ARTICLE_PREVIOUS = 331;
constexpr uint16_t FIELD_ARTICLE_NEXT = 332;
constexpr uint16_t FIELD_ARTICLE_PARENT = 335;
constexpr uint16_t FIELD_ARTICLE_FIRST_CHILD = 336;

// 2026-12-01 09:00:00 UTC; the sample articles follow it an hour apart.
constexpr int64_t kFirstPost = 1796115600;

// A date as servers send it: year (2), milliseconds (2), seconds since the year began (4).
WireBytes DateOf(int64_t when)
{
    const time_t t = time_t(when);
    struct tm utc {};
    gmtime_r(&t, &utc);
    struct tm newYear {};
    newYear.tm_year = utc.tm_year;
    newYear.tm_mday = 1;
    WireBytes date;
    PutU16(date, uint16_t(utc.tm_year + 1900));
    PutU16(date, 0);
    PutU32(date, uint32_t(when - timegm(&newYear)));
    return date;
}

void PutShort(WireBytes& out, std::string_view text)
{
    const size_t n = std::min<size_t>(text.size(), 255);
    out.push_back(uint8_t(n));
    PutText(out, text.substr(0, n));
}

std::vector<std::string> Levels(std::string_view path)
{
    std::vector<std::string> levels;
    std::string level;
    for (char c : std::string(path) + '/') {
        if (c != '/') {
            level += c;
        } else if (!level.empty()) {
            levels.push_back(std::move(level));
            level.clear();
        }
    }
    return levels;
}

WireBuilder Refusal(uint32_t id, std::string_view text)
{
    return FakeHotlineConnection::Reply(id, 1).AddText(hl::FIELD_ERROR_TEXT, text);
}

}  // namespace

FakeNewsBoard::FakeNewsBoard()
{
    Node general{"General", false};
    general.articles = {
        {1, 0, "Welcome", "Admin", "Welcome to the news.\rRead the rules first.", kFirstPost},
        {2, 1, "Re:Welcome", "Ada", "Thank you!", kFirstPost + 3600},
        {3, 2, "Re:Re:Welcome", "Bashful", "Glad to be here.\rSee http://example.org/",
         kFirstPost + 7200},
        {4, 0, "Rules", "Admin", "Be kind.", kFirstPost + 10800},
    };
    general.nextId = 5;
    Node old{"Old", false};
    old.articles = {{1, 0, "Last year", "Ada", "Long ago.", kFirstPost - 86400 * 300}};
    old.nextId = 2;
    Node archive{"Archive", true};
    archive.children = {old};
    Node announcements{"Announcements", true};
    announcements.children = {general, archive};
    Node community{"Community", true};
    community.children = {Node{"Trading", false}};
    Node staff{"Staff Only", false};
    staff.refused = true;
    m_root.children = {announcements, community, staff};

    m_flatNews =
        "From Admin (Dec 01 09:00):\r\rThe server moves next week.\r"
        "__________________________________________________________\r"
        "From Ada (Nov 28 18:30):\r\rFirst!\r"
        "__________________________________________________________\r";
}

bool FakeNewsBoard::Handles(uint16_t type)
{
    switch (type) {
        case hl::TRAN_NEWS_GET_FILE:
        case hl::TRAN_NEWS_POST:
        case hl::TRAN_NEWS_DIR_LIST:
        case hl::TRAN_NEWS_CATEGORY:
        case hl::TRAN_NEWS_DELETE_CATEGORY:
        case hl::TRAN_NEWS_CREATE_FOLDER:
        case hl::TRAN_NEWS_CREATE_CATEGORY:
        case hl::TRAN_NEWS_GET_ARTICLE:
        case hl::TRAN_NEWS_POST_THREAD:
        case hl::TRAN_NEWS_DELETE_THREAD:
            return true;
        default:
            return false;
    }
}

const FakeNewsBoard::Node* FakeNewsBoard::Find(const std::vector<std::string>& levels) const
{
    const Node* node = &m_root;
    for (const std::string& level : levels) {
        auto it = std::find_if(node->children.begin(), node->children.end(),
                               [&level](const Node& n) { return n.name == level; });
        if (it == node->children.end()) return nullptr;
        node = &*it;
    }
    return node;
}

FakeNewsBoard::Node* FakeNewsBoard::Find(const std::vector<std::string>& levels)
{
    return const_cast<Node*>(std::as_const(*this).Find(levels));
}

std::string FakeNewsBoard::FlatNews() const
{
    std::lock_guard guard(m_lock);
    return m_flatNews;
}

std::vector<FakeNewsBoard::Article> FakeNewsBoard::Articles(std::string_view category) const
{
    std::lock_guard guard(m_lock);
    const Node* node = Find(Levels(category));
    return node ? node->articles : std::vector<Article>{};
}

bool FakeNewsBoard::SetArticles(std::string_view category, std::vector<Article> articles)
{
    std::lock_guard guard(m_lock);
    Node* node = Find(Levels(category));
    if (!node || node->bundle) return false;
    node->articles = std::move(articles);
    node->nextId = 1;
    for (const Article& a : node->articles) node->nextId = std::max(node->nextId, a.id + 1);
    return true;
}

WireBuilder FakeNewsBoard::Answer(const FakeHotlineConnection::Transaction& request,
                                  std::string_view nick, std::optional<std::string>* announcement)
{
    std::lock_guard guard(m_lock);
    const uint32_t id = request.Id();
    const WireFields fields = request.Fields();
    auto reply = FakeHotlineConnection::Reply(id);
    switch (request.Type()) {
        case hl::TRAN_NEWS_GET_FILE:
            return reply.AddText(hl::FIELD_DATA, m_flatNews);
        case hl::TRAN_NEWS_POST: {
            const std::string post =
                "From " + std::string(nick) + ":\r\r" + fields.Text(hl::FIELD_DATA) +
                "\r__________________________________________________________\r";
            m_flatNews = post + m_flatNews;
            if (announcement) *announcement = post;
            return reply;
        }
        case hl::TRAN_NEWS_DIR_LIST: {
            const Node* node = Find(PathOf(fields, hl::FIELD_NEWS_PATH));
            if (!node || !node->bundle) return Refusal(id, "No such news folder.");
            for (const Node& child : node->children) {
                WireBytes entry;
                PutU16(entry, child.bundle ? hl::kNewsBundle : hl::kNewsCategory);
                PutU16(entry,
                       uint16_t(child.bundle ? child.children.size() : child.articles.size()));
                if (!child.bundle) entry.insert(entry.end(), 16 + 4 + 4, 0);
                PutShort(entry, child.name);
                reply.AddBytes(FIELD_NEWS_FOLDER_ITEM, entry);
            }
            return reply;
        }
        case hl::TRAN_NEWS_CATEGORY: {
            const Node* node = Find(PathOf(fields, hl::FIELD_NEWS_PATH));
            if (!node || node->bundle) return Refusal(id, "No such news category.");
            if (node->refused) return Refusal(id, kRefusedText);
            WireBytes list;
            PutU32(list, 0);
            PutU32(list, uint32_t(node->articles.size()));
            PutShort(list, "");
            PutShort(list, "");
            for (const Article& a : node->articles) {
                PutU32(list, a.id);
                const WireBytes date = DateOf(a.when);
                list.insert(list.end(), date.begin(), date.end());
                PutU32(list, a.parent);
                PutU32(list, 0);
                PutU16(list, 1);
                PutShort(list, a.title);
                PutShort(list, a.poster);
                PutShort(list, hl::kArticleFlavor);
                PutU16(list, uint16_t(std::min<size_t>(a.text.size(), 0xFFFF)));
            }
            return reply.AddBytes(FIELD_NEWS_ARTICLE_LIST, list);
        }
        case hl::TRAN_NEWS_GET_ARTICLE: {
            const Node* node = Find(PathOf(fields, hl::FIELD_NEWS_PATH));
            const auto wanted = uint32_t(fields.Integer(hl::FIELD_ARTICLE_ID, 0));
            if (!node || node->bundle) return Refusal(id, "No such news category.");
            auto it = std::find_if(node->articles.begin(), node->articles.end(),
                                   [wanted](const Article& a) { return a.id == wanted; });
            if (it == node->articles.end()) return Refusal(id, "No such article.");
            const WireBytes date = DateOf(it->when);
            uint32_t firstChild = 0;
            for (const Article& a : node->articles)
                if (a.parent == it->id && firstChild == 0) firstChild = a.id;
            return reply.AddText(hl::FIELD_ARTICLE_TITLE, it->title)
                .AddText(hl::FIELD_ARTICLE_POSTER, it->poster)
                .AddBytes(hl::FIELD_ARTICLE_DATE, date)
                .AddInt32(FIELD_ARTICLE_PREVIOUS, 0)
                .AddInt32(FIELD_ARTICLE_NEXT, 0)
                .AddInt32(FIELD_ARTICLE_PARENT, it->parent)
                .AddInt32(FIELD_ARTICLE_FIRST_CHILD, firstChild)
                .AddText(hl::FIELD_ARTICLE_FLAVOR, hl::kArticleFlavor)
                .AddText(hl::FIELD_ARTICLE_DATA, it->text);
        }
        case hl::TRAN_NEWS_POST_THREAD: {
            Node* node = Find(PathOf(fields, hl::FIELD_NEWS_PATH));
            if (!node || node->bundle) return Refusal(id, "No such news category.");
            Article a;
            a.id = node->nextId++;
            a.parent = uint32_t(fields.Integer(hl::FIELD_ARTICLE_ID, 0));
            a.title = fields.Text(hl::FIELD_ARTICLE_TITLE);
            a.poster = std::string(nick);
            a.text = fields.Text(hl::FIELD_ARTICLE_DATA);
            a.when = int64_t(std::time(nullptr));
            // A reply goes after the last article of its thread, as servers list them.
            auto at = node->articles.end();
            if (a.parent != 0) {
                auto parent = std::find_if(node->articles.begin(), node->articles.end(),
                                           [&a](const Article& x) { return x.id == a.parent; });
                if (parent != node->articles.end()) {
                    at = std::next(parent);
                    while (at != node->articles.end() && at->parent != 0) ++at;
                }
            }
            node->articles.insert(at, std::move(a));
            return reply;
        }
        case hl::TRAN_NEWS_DELETE_THREAD: {
            Node* node = Find(PathOf(fields, hl::FIELD_NEWS_PATH));
            const auto wanted = uint32_t(fields.Integer(hl::FIELD_ARTICLE_ID, 0));
            if (!node || node->bundle) return Refusal(id, "No such news category.");
            const size_t before = node->articles.size();
            std::erase_if(node->articles, [wanted](const Article& a) { return a.id == wanted; });
            if (node->articles.size() == before) return Refusal(id, "No such article.");
            return reply;
        }
        case hl::TRAN_NEWS_DELETE_CATEGORY: {
            std::vector<std::string> levels = PathOf(fields, hl::FIELD_NEWS_PATH);
            if (levels.empty()) return Refusal(id, "No such news item.");
            const std::string name = levels.back();
            levels.pop_back();
            Node* parent = Find(levels);
            if (!parent) return Refusal(id, "No such news item.");
            const size_t before = parent->children.size();
            std::erase_if(parent->children, [&name](const Node& n) { return n.name == name; });
            if (parent->children.size() == before) return Refusal(id, "No such news item.");
            return reply;
        }
        case hl::TRAN_NEWS_CREATE_FOLDER:
        case hl::TRAN_NEWS_CREATE_CATEGORY: {
            const bool bundle = request.Type() == hl::TRAN_NEWS_CREATE_FOLDER;
            Node* parent = Find(PathOf(fields, hl::FIELD_NEWS_PATH));
            const std::string name =
                fields.Text(bundle ? hl::FIELD_FILE_NAME : hl::FIELD_NEWS_CATEGORY_NAME);
            if (!parent || !parent->bundle || name.empty())
                return Refusal(id, "Cannot create that here.");
            parent->children.push_back(Node{name, bundle});
            return reply;
        }
        default:
            return Refusal(id, "Not a news request.");
    }
}

}  // namespace kobtest
