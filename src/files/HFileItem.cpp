#include "files/HFileItem.h"

#include "widgets/Pictures.h"
#include "widgets/SizeWords.h"

#include <QDateTime>

#include <strings.h>

#include <array>
#include <cstdio>
#include <ctime>

namespace {

int Sign(int64_t n)
{
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

}  // namespace

HFileItem::HFileItem(hl::WireName name, std::string_view type, std::string_view /*creator*/,
                     uint32_t size, uint32_t index, uint32_t modified, bool expandable)
    : m_name(std::move(name)),
      m_type(type),
      m_size(size),
      m_index(index),
      m_modified(modified),
      m_kind(KindOf(type)),
      m_folder(IsFolderType(type)),
      m_expandable(expandable)
{
}

bool HFileItem::IsFolderType(std::string_view type)
{
    return type.substr(0, 4) == "fldr";
}

HFileItem::Kind HFileItem::KindOf(std::string_view type)
{
    struct Rule {
        const char* code;
        bool prefix;
        Kind kind;
    };
    // First match wins; a prefix rule compares only the letters it has.
    static constexpr Rule kRules[] = {
        {"fldr", false, Kind::Folder},   {"TEXT", false, Kind::Text},
        {"HTft", false, Kind::Partial},  {"DEXE", false, Kind::Binary},
        {"APPL", false, Kind::Binary},   {"ZIP", true, Kind::Archive},
        {"SITD", false, Kind::Sit},      {"MooV", false, Kind::Movie},
        {"MPEG", false, Kind::Movie},    {"PNGf", false, Kind::Image},
        {"BMP", true, Kind::Image},      {"GIFf", false, Kind::Image},
        {"PICT", false, Kind::Image},    {"MP3", true, Kind::Sound},
        {"WAVE", false, Kind::Sound},    {"rohd", false, Kind::DiskImage},
        {"HTbm", false, Kind::Bookmark},
    };
    // A folder is a folder whatever follows its four letters.
    if (IsFolderType(type)) return Kind::Folder;
    for (const Rule& r : kRules) {
        const std::string_view code(r.code);
        if (r.prefix ? type.substr(0, code.size()) == code : type == code) return r.kind;
    }
    return Kind::Unknown;
}

const char* HFileItem::PictureOf(Kind kind)
{
    switch (kind) {
        case Kind::Folder:
            return "FILE:FOLDER";
        case Kind::Text:
            return "FILE:TEXT";
        case Kind::Partial:
            return "FILE:PARTIAL";
        case Kind::Binary:
            return "FILE:BINARY";
        case Kind::Archive:
            return "FILE:ARCHIVE";
        case Kind::Sit:
            return "FILE:SIT";
        case Kind::Movie:
            return "FILE:MOVIE";
        case Kind::Image:
            return "FILE:IMAGE";
        case Kind::Sound:
            return "FILE:SOUND";
        case Kind::DiskImage:
            return "FILE:DISKIMAGE";
        case Kind::Bookmark:
            return "FILE:BOOKMARK";
        case Kind::Unknown:
            break;
    }
    return "FILE:UNKNOWN";
}

QIcon HFileItem::Bitmap() const
{
    // Twelve pictures serve every row: build each once.
    static std::array<QIcon, size_t(Kind::Unknown) + 1> icons;
    QIcon& icon = icons[size_t(m_kind)];
    if (icon.isNull()) icon = Pictures::Icon(PictureOf(m_kind));
    return icon;
}

std::string HFileItem::SizeText(bool folder, uint32_t size)
{
    if (folder) return tr("%n item(s)", "", int(size)).toStdString();
    return SizeWords::Of(size).toStdString();
}

std::string HFileItem::ModifiedText(uint32_t modified)
{
    if (modified == 0) return {};
    // Each language writes the date its own way; English keeps the month first, as it always
    // showed it ("04/05/01 13:07:09").
    const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(modified));
    //: The Modified column's date and time: a QDateTime format pattern, not words.
    return when.toString(tr("MM/dd/yy HH:mm:ss")).toStdString();
}

QString HFileItem::Text(int column) const
{
    switch (column) {
        case kNameColumn:
            return QString::fromStdString(m_name.text);
        case kSizeColumn:
            return QString::fromStdString(SizeText(m_folder, m_size));
        case kModifiedColumn:
            return m_folder ? QString() : QString::fromStdString(ModifiedText(m_modified));
        default:
            return {};
    }
}

int HFileItem::CompareItems(const HFileItem& a, const HFileItem& b, int column)
{
    switch (column) {
        case kSizeColumn:
            return Sign(int64_t(a.ByteSize()) - int64_t(b.ByteSize()));
        case kModifiedColumn: {
            // Rows that show no time (folders, files without one) come first, together.
            const int64_t ta = a.m_folder ? 0 : a.m_modified;
            const int64_t tb = b.m_folder ? 0 : b.m_modified;
            return Sign(ta - tb);
        }
        default:
            return Sign(strcasecmp(a.m_name.text.c_str(), b.m_name.text.c_str()));
    }
}

void HFileItem::RenumberChildren()
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->m_parent = this;
        m_children[i]->m_row = int(i);
    }
}
