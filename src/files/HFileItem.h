#pragma once

#include "engine/WireName.h"

#include <QCoreApplication>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One row of a file list: a file or a folder of the server, with the texts its columns show.
// Rows nest under folder rows (the tree window) and are owned by their parent row; the list's
// model owns the invisible root. Names are kept as received (wire encoding) to build remote
// paths, beside the UTF-8 text the engine decoded for showing and sorting.
class HFileItem {
    Q_DECLARE_TR_FUNCTIONS(HFileItem)

public:
    // The list's columns. The icon is drawn in the name column, before the name.
    enum Column { kNameColumn = 0, kSizeColumn = 1, kModifiedColumn = 2 };

    // The file kinds that have a picture of their own, from the type code.
    enum class Kind {
        Folder,
        Text,
        Partial,
        Binary,
        Archive,
        Sit,
        Movie,
        Image,
        Sound,
        DiskImage,
        Bookmark,
        Unknown
    };

    // size: the byte count of a file, the item count of a folder (as the server gives it).
    // expandable rows get an expander (the tree window passes the folder flag, the one-folder
    // window false).
    HFileItem(hl::WireName name, std::string_view type, std::string_view creator, uint32_t size,
              uint32_t index, uint32_t modified, bool expandable);

    bool IsFolder() const { return m_folder; }
    bool IsExpandable() const { return m_expandable; }
    // The name as the server sent it.
    const std::string& Name() const { return m_name.wire; }
    // The name in UTF-8 (column text, sorting, FindSameItem).
    const std::string& DecodedName() const { return m_name.text; }
    const hl::WireName& FullName() const { return m_name; }
    const std::string& Type() const { return m_type; }
    // 0 for a folder: folders sort as empty files in the "Size" column.
    uint32_t ByteSize() const { return m_folder ? 0 : m_size; }
    uint32_t ItemCount() const { return m_folder ? m_size : 0; }
    uint32_t Index() const { return m_index; }
    uint32_t Modified() const { return m_modified; }
    Kind FileKind() const { return m_kind; }

    QIcon Bitmap() const;
    // The text of a column, built when asked (only shown rows are asked).
    QString Text(int column) const;

    // -1, 0 or 1 by a column: sizes and times as unsigned numbers (a folder's size and a missing
    // time count as 0), names without regard to case.
    static int CompareItems(const HFileItem& a, const HFileItem& b, int column);

    static Kind KindOf(std::string_view type);
    // The picture name of a kind ("FILE:FOLDER" ...).
    static const char* PictureOf(Kind kind);
    // "1 item", "12 items" for a folder; "1 byte", "62 bytes", "2.5 KB", "512 MB", "2.0 GB".
    static std::string SizeText(bool folder, uint32_t size);
    // The local time as "mm/dd/yy hh:mm:ss"; empty for 0.
    static std::string ModifiedText(uint32_t modified);
    // Whether a type code names a folder (it starts with "fldr").
    static bool IsFolderType(std::string_view type);

    // --- Tree ---
    HFileItem* Parent() const { return m_parent; }
    int Row() const { return m_row; }
    int ChildCount() const { return int(m_children.size()); }
    HFileItem* ChildAt(int row) const { return m_children[size_t(row)].get(); }
    std::vector<std::unique_ptr<HFileItem>>& Children() { return m_children; }
    // Sets every child's parent and row after the children were added, removed or sorted.
    void RenumberChildren();

private:
    hl::WireName m_name;
    std::string m_type;
    uint32_t m_size = 0;
    uint32_t m_index = 0;
    uint32_t m_modified = 0;
    Kind m_kind = Kind::Unknown;
    bool m_folder = false;
    bool m_expandable = false;

    HFileItem* m_parent = nullptr;
    int m_row = 0;
    std::vector<std::unique_ptr<HFileItem>> m_children;
};
