#include "news/HCategoryList.h"

#include "engine/HLMessages.h"
#include "news/HCategoryItem.h"
#include "news/HNewsCaption.h"
#include "news/NewsMessages.h"

#include <QHeaderView>

#include <vector>

HCategoryList::HCategoryList(const HPrefs& prefs, kit::Messenger window, kit::Messenger application,
                             HNewsCaption* caption, QWidget* parent)
    : QTreeWidget(parent),
      m_prefs(prefs),
      m_window(std::move(window)),
      m_application(std::move(application)),
      m_caption(caption)
{
    setColumnCount(1);
    setHeaderLabels({tr("Categories")});
    header()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setIndentation(20);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { Expanded(i); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) { Collapsed(i); });
}

HCategoryList::~HCategoryList()
{
    // The base class empties the view after our members are gone: it must not reach them.
    blockSignals(true);
}

HCategoryItem* HCategoryList::FindItem(uint32_t index) const
{
    auto it = m_items.find(index);
    return it == m_items.end() ? nullptr : it->second;
}

HCategoryItem* HCategoryList::SelectedCategory() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : static_cast<HCategoryItem*>(selected.first());
}

bool HCategoryList::BeginContents(uint32_t parent)
{
    if (parent == 0) {
        RemoveAll();
        return true;
    }
    HCategoryItem* item = FindItem(parent);
    if (!item) return false;
    RemoveChildItems(item);
    return true;
}

void HCategoryList::AddCategory(const hl::NewsFolderItem& entry, uint32_t parent)
{
    HCategoryItem* above = nullptr;
    if (parent != 0) {
        above = FindItem(parent);
        if (!above) return;
    }
    auto* item = new HCategoryItem(entry.name, entry.type, entry.count, m_nextIndex++);
    item->SetPath(hl::Child(above ? above->Path() : hl::NewsPath(), entry.name));
    m_items[item->Index()] = item;
    m_changing = true;
    if (above) {
        above->addChild(item);
    } else {
        addTopLevelItem(item);
    }
    m_changing = false;
}

int HCategoryList::DeleteChildren(QTreeWidgetItem* item)
{
    int removed = 0;
    const QList<QTreeWidgetItem*> children = item->takeChildren();
    for (QTreeWidgetItem* child : children) {
        removed += 1 + DeleteChildren(child);
        m_items.erase(static_cast<HCategoryItem*>(child)->Index());
        delete child;
    }
    return removed;
}

int HCategoryList::RemoveChildItems(QTreeWidgetItem* item)
{
    const bool hadSelection = !selectedItems().isEmpty();
    m_changing = true;
    const int removed = DeleteChildren(item);
    m_changing = false;
    // The selected category went with them: its articles must not stay on show.
    if (hadSelection && selectedItems().isEmpty()) m_window.SendMessage(newsmsg::kCategorySelected);
    return removed;
}

void HCategoryList::RemoveCategoryItem(HCategoryItem* item)
{
    RemoveChildItems(item);
    const bool selected = item->isSelected();
    m_changing = true;
    m_items.erase(item->Index());
    delete item;
    m_changing = false;
    if (selected) m_window.SendMessage(newsmsg::kCategorySelected);
}

void HCategoryList::RemoveAll()
{
    m_changing = true;
    clear();
    m_items.clear();
    m_changing = false;
}

void HCategoryList::StartBarberPole(const QString& label)
{
    if (!m_caption) return;
    m_caption->SetLabel(label);
    m_caption->StartBarberPole();
}

void HCategoryList::SelectionChanged()
{
    if (m_changing) return;
    m_window.SendMessage(newsmsg::kCategorySelected);
    HCategoryItem* item = SelectedCategory();
    if (!item || item->Type() != HCategoryItem::kCategory) return;
    m_application.SendMessage(
        kit::Message::Of(H_NEWS_CATEGORY_REQUEST, hl::NewsCategoryRequest{item->Path()}));
    StartBarberPole(tr("Getting Article List…"));
}

void HCategoryList::Expanded(QTreeWidgetItem* row)
{
    if (m_changing) return;
    auto* item = static_cast<HCategoryItem*>(row);
    if (!item->IsBundle() || item->childCount() > 0) return;
    m_application.SendMessage(kit::Message::Of(
        newsmsg::kFolderRequest, hl::NewsFolderRequest{item->Path(), int32_t(item->Index())}));
    StartBarberPole(tr("Getting News Categories…"));
}

void HCategoryList::Collapsed(QTreeWidgetItem* item)
{
    if (m_changing) return;
    // A closed bundle is asked again when it opens: the server's contents may have changed.
    RemoveChildItems(item);
}
