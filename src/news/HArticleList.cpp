#include "news/HArticleList.h"

#include "chat/ChatUtils.h"
#include "news/HArticleItem.h"
#include "news/HNewsCaption.h"
#include "news/NewsMessages.h"

#include <QHeaderView>

HArticleList::HArticleList(const HPrefs& prefs, kit::Messenger application, HNewsCaption* caption,
                           QWidget* parent)
    : QTreeWidget(parent), m_prefs(prefs), m_application(std::move(application)), m_caption(caption)
{
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("Articles"), QStringLiteral("Sender"), QStringLiteral("Date")});
    header()->resizeSection(HArticleItem::kSubjectColumn, 190);
    header()->resizeSection(HArticleItem::kSenderColumn, 100);
    header()->resizeSection(HArticleItem::kDateColumn, 130);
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

QTreeWidgetItem* HArticleList::ThreadHeadFor(uint32_t parent) const
{
    // The article replied to, when the list has it: its thread's first article takes the reply.
    if (parent <= 0xFFFF) {
        auto it = m_byIndex.find(uint16_t(parent));
        if (it != m_byIndex.end()) {
            QTreeWidgetItem* head = it->second;
            while (head->parent()) head = head->parent();
            return head;
        }
    }
    // Otherwise the thread of the article before it, as servers list a thread's replies
    // right after its first article.
    if (!m_last) return nullptr;
    if (m_last->ParentId() == 0) return m_last;
    return m_last->parent();
}

void HArticleList::AddArticle(const std::string& subject, const std::string& sender, uint32_t time,
                              uint32_t parent, uint16_t index)
{
    const QString subjectShown = ChatUtils::Utf8(ChatUtils::FromWire(m_prefs, subject));
    const QString senderShown = ChatUtils::Utf8(ChatUtils::FromWire(m_prefs, sender));
    auto* item = new HArticleItem(subject, subjectShown, senderShown, time, parent, index);
    QTreeWidgetItem* head = parent == 0 ? nullptr : ThreadHeadFor(parent);
    m_changing = true;
    if (head) {
        head->addChild(item);
    } else {
        addTopLevelItem(item);
    }
    m_changing = false;
    m_byIndex.emplace(index, item);
    m_last = item;
}

void HArticleList::AddArticles(const kit::Message& reply)
{
    // Hundreds of articles: no sorting and no drawing until all of them are in.
    setUpdatesEnabled(false);
    setSortingEnabled(false);
    const size_t count = reply.CountValues("index");
    for (size_t i = 0; i < count; ++i) {
        AddArticle(reply.GetString("subject", {}, i), reply.GetString("sender", {}, i),
                   uint32_t(reply.GetInt32("time", 0, i)),
                   uint32_t(reply.GetInt32("parent_id", 0, i)),
                   uint16_t(reply.GetInt16("index", 0, i)));
    }
    setSortingEnabled(true);  // sorts by the current key
    setUpdatesEnabled(true);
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
    m_caption->SetLabel(QStringLiteral("Getting Article…"));
    m_caption->StartBarberPole();
}

void HArticleList::SelectionChanged()
{
    if (m_changing) return;
    HArticleItem* item = SelectedArticle();
    if (!item) return;
    kit::Message request(newsmsg::kArticleRequest);
    request.AddString("category", m_category);
    request.AddInt16("thread", int16_t(item->Index()));
    m_application.SendMessage(request);
    StartBarberPole();
}
