#pragma once

#include <QTreeWidgetItem>

#include <cstdint>
#include <string>

// One row of the news tree: a bundle (a folder of bundles and categories) or a category (a
// list of articles). Name and path stay in the wire encoding, as the server knows them.
class HCategoryItem : public QTreeWidgetItem {
public:
    static constexpr uint16_t kBundle = 2;
    static constexpr uint16_t kCategory = 3;

    // `shown` is the row's text, already converted for display.
    HCategoryItem(const std::string& name, uint16_t type, uint16_t count, uint32_t index,
                  const QString& shown);

    const std::string& Name() const { return m_name; }
    uint16_t Type() const { return m_type; }
    uint16_t Count() const { return m_count; }
    uint32_t Index() const { return m_index; }
    const std::string& Path() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }
    bool IsBundle() const { return m_type == kBundle; }

    // "name   (count)": the text of the row before conversion.
    static std::string RowText(const std::string& name, uint16_t count);

private:
    std::string m_name;
    uint16_t m_type;
    uint16_t m_count;
    uint32_t m_index;
    std::string m_path;
};
