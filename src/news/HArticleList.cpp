#include "news/HArticleList.h"

#include "news/HArticleItem.h"
#include "news/HNewsCaption.h"
#include "news/NewsMessages.h"

#include <QHeaderView>

#include <vector>

HArticleList::HArticleList(const HPrefs& prefs, kit::Messenger application, HNewsCaption* caption,
                           QWidget* parent)
    : QTreeWidget(parent), m_prefs(prefs), m_application(std::move(application)), m_caption(caption)
{
    setColumnCount(3);
    setHeaderLabels({tr("Articles"), tr("Sender"), tr("Date")});
    // Subject takes what the window has to spare; the date is never cut.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(HArticleItem::kSubjectColumn, QHeaderView::Stretch);
    header()->resizeSection(HArticleItem::kSenderColumn, 100);
    header()->setSectionResizeMode(HArticleItem::kDateColumn, QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setSortingEnabled(true);
    sortByColumn(HArticleItem::kSenderColumn, Qt::AscendingOrder);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
}

HArticleList::~HArticleList()
{
    // The base class empties the view after our members are gone: it must not reach them.
    blockSignals(true);
}

HArticleItem* HArticleList::SelectedArticle() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : static_cast<HArticleItem*>(selected.first());
}

QTreeWidgetItem* HArticleList::ThreadOfLast() const
{
    // Servers list a thread's replies right after its first article: a reply whose article is
    // missing joins the thread listed before it.
    if (!m_last) return nullptr;
    QTreeWidgetItem* head = m_last;
    while (head->parent()) head = head->parent();
    return head;
}

void HArticleList::Place(HArticleItem* item, QTreeWidgetItem* under)
{
    m_changing = true;
    if (under) {
        under->addChild(item);
    } else {
        addTopLevelItem(item);
    }
    m_changing = false;
    m_last = item;
}

HArticleItem* HArticleList::MakeItem(const std::string& subject, const std::string& sender,
                                     uint32_t time, uint32_t parent, uint16_t index) const
{
    return new HArticleItem(subject, QString::fromStdString(subject),
                            QString::fromStdString(sender), time, parent, index);
}

void HArticleList::AddArticle(const std::string& subject, const std::string& sender, uint32_t time,
                              uint32_t parent, uint16_t index)
{
    HArticleItem* item = MakeItem(subject, sender, time, parent, index);
    QTreeWidgetItem* under = nullptr;
    if (parent != 0) {
        auto it = parent <= 0xFFFF ? m_byIndex.find(uint16_t(parent)) : m_byIndex.end();
        under = it != m_byIndex.end() ? it->second : ThreadOfLast();
    }
    m_byIndex.emplace(index, item);
    Place(item, under);
}

void HArticleList::AddArticles(const std::vector<hl::NewsArticleEntry>& articles)
{
    // Hundreds of articles: no sorting and no drawing until all of them are in.
    setUpdatesEnabled(false);
    setSortingEnabled(false);
    const size_t count = articles.size();
    // Every article first, so that one listed before the article it answers still finds it.
    std::vector<HArticleItem*> items;
    items.reserve(count);
    for (const hl::NewsArticleEntry& article : articles) {
        HArticleItem* item =
            MakeItem(article.subject, article.sender, article.time, article.parentId, article.id);
        if (!m_byIndex.emplace(item->Index(), item).second) {
            delete item;  // the same id twice: the first one stands
            continue;
        }
        items.push_back(item);
    }
    enum class State { kWaiting, kPlacing, kPlaced };
    std::unordered_map<HArticleItem*, State> state;
    for (HArticleItem* item : items) state[item] = State::kWaiting;
    const auto above = [this](const HArticleItem* item) -> HArticleItem* {
        const uint32_t parent = item->ParentId();
        if (parent == 0 || parent > 0xFFFF) return nullptr;
        auto it = m_byIndex.find(uint16_t(parent));
        return it == m_byIndex.end() ? nullptr : it->second;
    };
    const auto waiting = [&state](HArticleItem* item) {
        auto it = state.find(item);
        return it != state.end() && it->second == State::kWaiting;
    };
    // Each article under its own parent at any depth, the parents first: the chain of those
    // still waiting is gathered upwards, then placed from the top (no recursion, however deep a
    // server nests). A chain that comes back to itself (a confused server) is cut where it closes.
    std::vector<HArticleItem*> chain;
    for (HArticleItem* item : items) {
        if (!waiting(item)) continue;
        chain.assign(1, item);
        state[item] = State::kPlacing;
        for (HArticleItem* up = above(item); up && waiting(up); up = above(up)) {
            state[up] = State::kPlacing;
            chain.push_back(up);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            HArticleItem* next = *it;
            QTreeWidgetItem* under = nullptr;
            if (next->ParentId() != 0) {
                HArticleItem* up = above(next);
                const bool ready = up && (!state.count(up) || state[up] == State::kPlaced);
                under = ready ? up : ThreadOfLast();
            }
            Place(next, under);
            state[next] = State::kPlaced;
        }
    }
    expandAll();              // threads open showing their replies
    setSortingEnabled(true);  // sorts by the current key
    setUpdatesEnabled(true);
}

HArticleItem* HArticleList::FindArticle(uint16_t index) const
{
    auto it = m_byIndex.find(index);
    return it == m_byIndex.end() ? nullptr : it->second;
}

void HArticleList::RemoveAll()
{
    m_changing = true;
    clear();
    m_byIndex.clear();
    m_last = nullptr;
    m_changing = false;
}

void HArticleList::StartBarberPole()
{
    if (!m_caption) return;
    m_caption->SetLabel(tr("Getting Article…"));
    m_caption->StartBarberPole();
}

void HArticleList::SelectionChanged()
{
    if (m_changing) return;
    HArticleItem* item = SelectedArticle();
    if (!item) return;
    m_application.SendMessage(kit::Message::Of(newsmsg::kArticleRequest,
                                               hl::NewsArticleRequest{m_category, item->Index()}));
    StartBarberPole();
}
