#include "store/IconResources.h"

#include "store/ArchivedBitmap.h"

namespace {

// A resource this large is no user icon; it is not read at all.
constexpr uint32_t kMaxIconResource = 16 * 1024 * 1024;

}  // namespace

IconResources::IconResources(std::string path) : m_path(std::move(path)) {}

bool IconResources::Init(bool preload)
{
    std::lock_guard lock(m_lock);
    return Adopt(m_file.Open(m_path), preload);
}

bool IconResources::InitFromBytes(std::vector<uint8_t> bytes, bool preload)
{
    std::lock_guard lock(m_lock);
    return Adopt(m_file.OpenBytes(std::move(bytes)), preload);
}

bool IconResources::Adopt(bool opened, bool preload)
{
    m_ready = false;
    m_count = 0;
    if (!opened) return false;
    const ResourceFile::Entry* count = m_file.FindNamed(ResourceFile::kInt32Type, kCountName);
    std::optional<int32_t> value;
    if (count) value = m_file.ReadInt32(*count);
    if (!value) {
        m_file.Close();
        return false;
    }
    m_count = *value;
    if (preload) m_file.Preload(ResourceFile::kRawType);
    m_ready = true;
    return true;
}

bool IconResources::Reopen(bool preload)
{
    std::lock_guard lock(m_lock);
    // An in-memory set has nothing to reopen from; it keeps what it has.
    if (m_path.empty()) return m_ready;
    m_file.Close();
    return Adopt(m_file.Open(m_path), preload);
}

bool IconResources::IsReady() const
{
    std::lock_guard lock(m_lock);
    return m_ready;
}

int32_t IconResources::NumIcons() const
{
    std::lock_guard lock(m_lock);
    return m_count;
}

std::optional<int32_t> IconResources::RawIdAt(size_t index) const
{
    std::lock_guard lock(m_lock);
    const ResourceFile::Entry* e = m_file.EntryAt(ResourceFile::kRawType, index);
    if (!e) return std::nullopt;
    return e->id;
}

bool IconResources::HasIcon(int32_t number) const
{
    std::lock_guard lock(m_lock);
    return m_file.Find(ResourceFile::kRawType, number) != nullptr;
}

std::optional<IconImage> IconResources::BitmapLocked(int32_t number) const
{
    const ResourceFile::Entry* e = m_file.Find(ResourceFile::kRawType, number);
    if (!e || e->size > kMaxIconResource) return std::nullopt;
    auto bytes = m_file.Read(*e);
    if (!bytes) return std::nullopt;
    return ArchivedBitmap::FromBytes(*bytes);
}

std::optional<IconImage> IconResources::GetBitmap(int32_t number) const
{
    std::lock_guard lock(m_lock);
    return BitmapLocked(number);
}

std::optional<IconImage> IconResources::GetIcon(int32_t number) const
{
    std::lock_guard lock(m_lock);
    if (!m_file.Find(ResourceFile::kRawType, number) &&
        m_file.Find(ResourceFile::kRawType, HLDat::kFallbackIcon))
        number = HLDat::kFallbackIcon;
    return BitmapLocked(number);
}
