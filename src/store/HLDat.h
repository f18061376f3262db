#pragma once

#include "store/awrez.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A decoded user icon, ready to become a toolkit image: width × height pixels, row by row, four
// bytes each (red, green, blue, alpha). Transparent pixels are white with alpha 0, so a drawing
// that ignores alpha shows them white.
struct IconImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// The user icon set: an AWRZ container whose "ICON" block holds one palette picture per icon
// number. Only the directory is read when it opens; each picture is decoded on its first use and
// kept until Reset. Every public call takes the reader's own lock, so any thread may ask.
class HLDat {
public:
    // Used when a number has no picture of its own.
    static constexpr uint16_t kFallbackIcon = 128;
    // Rows longer than this make an icon undecodable.
    static constexpr uint32_t kMaxRowLength = 2048;
    // Longer names are cut to this many bytes.
    static constexpr size_t kMaxNameLength = 2047;

    struct Icon {
        uint16_t number = 0;
        std::optional<std::string> name;
        // Both 0 while the picture is not decoded.
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t offset = 0;
        uint32_t size = 0;
        uint32_t palette_count = 0;
        bool transparent = false;
        std::array<uint8_t, 4> transparent_color{};
        // The entries in use, four bytes each (red, green, blue, unused).
        std::vector<uint8_t> palette;
        // width × height × 3 bytes: red, green, blue.
        std::vector<uint8_t> pixels;
        // width × height bytes: 0 where the pixel is transparent, 255 elsewhere.
        std::vector<uint8_t> mask;
    };

    explicit HLDat(std::string path);
    virtual ~HLDat();
    HLDat(const HLDat&) = delete;
    HLDat& operator=(const HLDat&) = delete;

    // Opens the file and reads its directory. False (and no icons) when the file is missing or
    // is not a valid container; may be called again to reopen.
    bool Init();
    // The same over bytes already in memory, for callers that have no file.
    bool InitFromBytes(std::vector<uint8_t> bytes);
    bool IsReady() const;

    // Icons in the set, each number counted once (of two items with one number the later wins).
    size_t CountIcons() const;
    bool HasIcon(uint16_t number) const;
    // The numbers that have an icon, ascending.
    std::vector<uint16_t> IconNumbers() const;

    // The picture of exactly that number, or nullopt.
    std::optional<IconImage> GetBitmap(uint16_t number);
    // The picture of that number, else that of kFallbackIcon, else nullopt: what a user list
    // draws.
    std::optional<IconImage> GetIcon(uint16_t number);
    // A copy of the decoded record of that number, or nullopt when it has none or cannot be
    // decoded.
    std::optional<Icon> get_icon(uint16_t number);

    // Decodes every icon now instead of on first use.
    void Preload();
    // Drops every decoded picture and the icon names; pictures are decoded again when next used.
    void Reset();

private:
    bool InitLocked(std::unique_ptr<awrez::awrez_stream> stream);
    void ReadNames(const awrez::awrez_file& file, size_t iconBlock);
    Icon* Lookup(uint16_t number);
    std::optional<IconImage> BitmapLocked(uint16_t number);
    // Decodes the icon if it is not yet; false when it cannot be.
    bool Decode(Icon& icon);
    static IconImage ToImage(const Icon& icon);

    std::string m_path;
    mutable std::mutex m_lock;
    std::unique_ptr<awrez::awrez_stream> m_stream;
    std::vector<Icon> m_icons;
    // One entry per possible icon number: 1 + its index in m_icons, or 0 for none. Kept per
    // reader, so two readers never see each other's records.
    std::unique_ptr<uint32_t[]> m_icon_number;
    bool m_ready = false;
};
