#pragma once

#include "engine/NewsMessages.h"

#include <QTreeWidgetItem>

#include <cstdint>
#include <string>

// One row of the news tree: a bundle (a folder of bundles and categories) or a category (a
// list of articles). Name and path keep the server's bytes beside their text, so that a
// request names them as the server knows them.
class HCategoryItem : public QTreeWidgetItem {
public:
    static constexpr uint16_t kBundle = 2;
    static constexpr uint16_t kCategory = 3;

    HCategoryItem(hl::WireName name, uint16_t type, uint16_t count, uint32_t index);

    const hl::WireName& Name() const { return m_name; }
    uint16_t Type() const { return m_type; }
    uint16_t Count() const { return m_count; }
    uint32_t Index() const { return m_index; }
    const hl::NewsPath& Path() const { return m_path; }
    void SetPath(hl::NewsPath path) { m_path = std::move(path); }
    bool IsBundle() const { return m_type == kBundle; }

    // "name   (count)": the text of the row.
    static std::string RowText(const std::string& name, uint16_t count);

private:
    hl::WireName m_name;
    uint16_t m_type;
    uint16_t m_count;
    uint32_t m_index;
    hl::NewsPath m_path;
};
