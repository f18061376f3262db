#include "store/HLDat.h"

#include "kit/FourCC.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t Be16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

constexpr size_t kNumberCount = 65536;
constexpr size_t kPixelHeaderSize = 64;
// An index byte cannot reach further into a palette than this.
constexpr uint32_t kMaxPaletteInUse = 256;
// Pictures this wide are banners; only this window of them is a user icon.
constexpr uint32_t kBannerWidth = 430;
constexpr uint32_t kBannerColumn = 198;
constexpr uint32_t kBannerKeptWidth = 232;

bool BrokenRecord()
{
    std::fputs("ERROR\n", stdout);
    std::fflush(stdout);
    return false;
}

}  // namespace

HLDat::HLDat(std::string path)
    : m_path(std::move(path)), m_icon_number(std::make_unique<uint32_t[]>(kNumberCount))
{
}

HLDat::~HLDat() = default;

bool HLDat::Init()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return InitLocked(awrez::awrez_stream::OpenFile(m_path));
}

bool HLDat::InitFromBytes(std::vector<uint8_t> bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return InitLocked(awrez::awrez_stream::FromBytes(std::move(bytes)));
}

bool HLDat::InitLocked(std::unique_ptr<awrez::awrez_stream> stream)
{
    // Every entry in use belongs to a record, so only those need clearing.
    for (const Icon& icon : m_icons) m_icon_number[icon.number] = 0;
    m_icons.clear();
    m_stream.reset();
    m_ready = false;
    if (!stream) return false;

    std::optional<awrez::awrez_file> file = awrez::awrez_file_open(*stream);
    if (!file) return false;
    m_stream = std::move(stream);

    size_t blockIndex = 0;
    if (const auto* block = awrez::awrez_find_block(*file, kit::FourCC("ICON"), &blockIndex)) {
        // Items in file order: of two with the same number the later one wins, so one record per
        // number is all that is ever needed.
        for (const auto& item : block->items) {
            const uint16_t number = uint16_t(item.id & 0xFFFF);
            uint32_t& slot = m_icon_number[number];
            if (slot == 0) {
                m_icons.emplace_back();
                slot = uint32_t(m_icons.size());
            }
            Icon& icon = m_icons[slot - 1];
            icon = Icon{};
            icon.number = number;
            icon.offset = item.offset;
            icon.size = item.size;
        }
        ReadNames(*file, blockIndex);
    }
    m_ready = true;
    return true;
}

void HLDat::ReadNames(const awrez::awrez_file& file, size_t iconBlock)
{
    // The name tables follow the header one after another, in directory order; each entry is
    // padded so that the next starts on a multiple of four. Tables after the icons' are not
    // needed.
    uint64_t offset = awrez::kHeaderSize;
    for (size_t b = 0; b < file.blocks.size() && b <= iconBlock; ++b) {
        uint8_t raw[4];
        if (!m_stream->ReadAt(offset, raw, sizeof raw)) return;
        offset += sizeof raw;
        const uint32_t count = Be32(raw);
        // Each entry takes at least eight bytes, so a damaged count runs out of file quickly.
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t head[6];
            if (!m_stream->ReadAt(offset, head, sizeof head)) return;
            offset += sizeof head;
            const uint32_t id = Be32(head);
            const uint16_t length = Be16(head + 4);
            if (!m_stream->Holds(offset, length)) return;
            if (b == iconBlock && id < kNumberCount) {
                if (Icon* icon = Lookup(uint16_t(id))) {
                    std::string name(std::min<size_t>(length, kMaxNameLength), '\0');
                    if (!m_stream->ReadAt(offset, name.data(), name.size())) return;
                    icon->name = std::move(name);
                }
            }
            offset = (offset + length + 3) & ~uint64_t(3);
        }
    }
}

HLDat::Icon* HLDat::Lookup(uint16_t number)
{
    const uint32_t slot = m_icon_number[number];
    return slot == 0 ? nullptr : &m_icons[slot - 1];
}

bool HLDat::Decode(Icon& icon)
{
    if (icon.width != 0) return true;

    uint8_t h[kPixelHeaderSize];
    if (!m_stream->ReadAt(icon.offset, h, sizeof h)) return BrokenRecord();
    if (std::memcmp(h, "AWPX", 4) != 0 || Be16(h + 4) != 1 || h[56] != 8) return BrokenRecord();

    const uint32_t width = Be32(h + 16);
    const uint32_t height = Be32(h + 20);
    const uint32_t rowLength = Be32(h + 24);
    const uint32_t count = Be32(h + 48);
    const bool transparent = Be16(h + 60) != 0;
    std::array<uint8_t, 4> key{255, 255, 255, 255};
    if (transparent) std::memcpy(key.data(), h + 44, 4);

    // A row must hold the picture's width; an empty picture or palette draws nothing.
    if (rowLength > kMaxRowLength || width == 0 || height == 0 || width > rowLength || count == 0)
        return BrokenRecord();
    const uint64_t paletteAt = uint64_t(icon.offset) + kPixelHeaderSize;
    const uint64_t rowsAt = paletteAt + uint64_t(count) * 4;
    const uint64_t rowsSize = uint64_t(rowLength) * height;
    if (!m_stream->Holds(rowsAt, rowsSize)) return BrokenRecord();

    const uint32_t inUse = std::min(count, kMaxPaletteInUse);
    std::vector<uint8_t> palette(size_t(inUse) * 4);
    std::vector<uint8_t> rows(rowsSize);
    if (!m_stream->ReadAt(paletteAt, palette.data(), palette.size()) ||
        !m_stream->ReadAt(rowsAt, rows.data(), rows.size()))
        return BrokenRecord();

    uint32_t column = 0;
    uint32_t kept = width;
    if (width == kBannerWidth) {
        column = kBannerColumn;
        kept = kBannerKeptWidth;
    }

    std::vector<uint8_t> pixels(size_t(kept) * height * 3);
    std::vector<uint8_t> mask(size_t(kept) * height, 255);
    uint8_t* rgb = pixels.data();
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = rows.data() + size_t(y) * rowLength + column;
        for (uint32_t x = 0; x < kept; ++x, rgb += 3) {
            uint32_t index = row[x];
            if (index >= inUse) index = 0;
            const uint8_t* entry = palette.data() + index * 4;
            if (transparent && entry[0] == key[0] && entry[1] == key[1] && entry[2] == key[2]) {
                rgb[0] = rgb[1] = rgb[2] = 255;
                mask[size_t(y) * kept + x] = 0;
            } else {
                std::memcpy(rgb, entry, 3);
            }
        }
    }

    icon.width = kept;
    icon.height = height;
    icon.palette_count = count;
    icon.transparent = transparent;
    icon.transparent_color = key;
    icon.palette = std::move(palette);
    icon.pixels = std::move(pixels);
    icon.mask = std::move(mask);
    return true;
}

IconImage HLDat::ToImage(const Icon& icon)
{
    IconImage image;
    image.width = icon.width;
    image.height = icon.height;
    const size_t count = size_t(icon.width) * icon.height;
    image.rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&image.rgba[i * 4], &icon.pixels[i * 3], 3);
        image.rgba[i * 4 + 3] = icon.mask[i];
    }
    return image;
}

bool HLDat::IsReady() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ready;
}

size_t HLDat::CountIcons() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_icons.size();
}

bool HLDat::HasIcon(uint16_t number) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_icon_number[number] != 0;
}

std::vector<uint16_t> HLDat::IconNumbers() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<uint16_t> numbers;
    numbers.reserve(m_icons.size());
    for (const Icon& icon : m_icons) numbers.push_back(icon.number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::optional<IconImage> HLDat::BitmapLocked(uint16_t number)
{
    if (!m_ready) return std::nullopt;
    Icon* icon = Lookup(number);
    if (!icon || !Decode(*icon)) return std::nullopt;
    return ToImage(*icon);
}

std::optional<IconImage> HLDat::GetBitmap(uint16_t number)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return BitmapLocked(number);
}

std::optional<IconImage> HLDat::GetIcon(uint16_t number)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::optional<IconImage> image = BitmapLocked(number);
    if (!image && number != kFallbackIcon) image = BitmapLocked(kFallbackIcon);
    return image;
}

std::optional<HLDat::Icon> HLDat::get_icon(uint16_t number)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_ready) return std::nullopt;
    Icon* icon = Lookup(number);
    if (!icon || !Decode(*icon)) return std::nullopt;
    return *icon;
}

void HLDat::Preload()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_ready) return;
    for (auto& icon : m_icons) Decode(icon);
}

void HLDat::Reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& icon : m_icons) {
        icon.name.reset();
        icon.width = 0;
        icon.height = 0;
        // Swap with empties so the memory really goes back.
        std::vector<uint8_t>().swap(icon.palette);
        std::vector<uint8_t>().swap(icon.pixels);
        std::vector<uint8_t>().swap(icon.mask);
    }
}
