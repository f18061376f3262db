#include "news/HCategoryItem.h"

#include "widgets/Pictures.h"

#include <QCoreApplication>

HCategoryItem::HCategoryItem(hl::WireName name, uint16_t type, uint16_t count, uint32_t index)
    : m_name(std::move(name)), m_type(type), m_count(count), m_index(index)
{
    setText(0, QString::fromStdString(RowText(m_name.text, count)));
    setIcon(0, Pictures::Icon(type == kBundle ? "BMP:BUNDLE" : "BMP:NEWS"));
    // The icon tells a bundle from a category on screen.
    setData(0, Qt::AccessibleDescriptionRole,
            type == kBundle ? QCoreApplication::translate("HCategoryList", "Bundle")
                            : QCoreApplication::translate("HCategoryList", "Category"));
    // A bundle can be opened before its contents are known: opening it asks for them.
    if (IsBundle()) setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

std::string HCategoryItem::RowText(const std::string& name, uint16_t count)
{
    return name + "   (" + std::to_string(count) + ")";
}
