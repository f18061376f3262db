#pragma once

#include "engine/NewsMessages.h"
#include "kit/Messenger.h"

#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <unordered_map>

class HCategoryItem;
class HNewsCaption;
class HPrefs;

// The tree of news bundles and categories. Opening a bundle whose contents are not known asks
// the server for them; closing one forgets them, so opening it again asks again. Selecting a
// category asks for its article list.
class HCategoryList : public QTreeWidget {
    Q_OBJECT
public:
    HCategoryList(const HPrefs& prefs, kit::Messenger window, kit::Messenger application,
                  HNewsCaption* caption, QWidget* parent = nullptr);
    ~HCategoryList() override;

    // One entry of a folder reply. `parent` is the index of the row whose contents these are
    // (0: the top level); an entry for a row no longer in the tree is dropped.
    void AddCategory(const hl::NewsFolderItem& entry, uint32_t parent);
    // A folder reply replaces what the row held before (the top level for 0): a second reply
    // to the same question never doubles the rows. False when no such row is left.
    bool BeginContents(uint32_t parent);
    void RemoveAll();
    // Removes and deletes every row below item; returns how many there were.
    int RemoveChildItems(QTreeWidgetItem* item);
    void RemoveCategoryItem(HCategoryItem* item);
    void StartBarberPole(const QString& label);

    HCategoryItem* SelectedCategory() const;
    HCategoryItem* FindItem(uint32_t index) const;
    // Every row made and not yet removed, shown or collapsed.
    size_t CountAll() const { return m_items.size(); }

private:
    void SelectionChanged();
    void Expanded(QTreeWidgetItem* item);
    void Collapsed(QTreeWidgetItem* item);
    int DeleteChildren(QTreeWidgetItem* item);

    const HPrefs& m_prefs;
    kit::Messenger m_window;
    kit::Messenger m_application;
    HNewsCaption* m_caption;
    std::unordered_map<uint32_t, HCategoryItem*> m_items;
    // Never reused, so a late reply for a row that went away finds no other row to fill.
    uint32_t m_nextIndex = 1;
    bool m_changing = false;
};
