#pragma once

#include "engine/NewsMessages.h"
#include "kit/Messenger.h"

#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class HArticleItem;
class HNewsCaption;
class HPrefs;

// The article list of one category, each reply under the article it answers.
// Selecting an article asks the server for it.
class HArticleList : public QTreeWidget {
    Q_OBJECT
public:
    HArticleList(const HPrefs& prefs, kit::Messenger application, HNewsCaption* caption,
                 QWidget* parent = nullptr);
    ~HArticleList() override;

    void AddArticle(const std::string& subject, const std::string& sender, uint32_t time,
                    uint32_t parent, uint16_t index);
    // Adds every article of a category reply at once and sorts them, without drawing in between.
    void AddArticles(const std::vector<hl::NewsArticleEntry>& articles);
    void RemoveAll();
    void StartBarberPole();

    // The category whose articles are shown.
    const hl::NewsPath& Category() const { return m_category; }
    void SetCategory(hl::NewsPath category) { m_category = std::move(category); }
    HArticleItem* SelectedArticle() const;
    HArticleItem* FindArticle(uint16_t index) const;
    // Every article shown, thread heads and replies.
    int CountAll() const { return int(m_byIndex.size()); }

private:
    void SelectionChanged();
    HArticleItem* MakeItem(const std::string& subject, const std::string& sender, uint32_t time,
                           uint32_t parent, uint16_t index) const;
    void Place(HArticleItem* item, QTreeWidgetItem* under);
    QTreeWidgetItem* ThreadOfLast() const;

    const HPrefs& m_prefs;
    kit::Messenger m_application;
    HNewsCaption* m_caption;
    hl::NewsPath m_category;
    std::unordered_map<uint16_t, HArticleItem*> m_byIndex;
    HArticleItem* m_last = nullptr;
    bool m_changing = false;
};
