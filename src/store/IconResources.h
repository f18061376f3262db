#pragma once

#include "store/HLDat.h"
#include "store/ResourceFile.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The user icon set in its resource-file form: a "numicons" int32 resource, and one raw
// resource per icon whose id is the icon number and whose bytes are an archived picture.
// Pictures are read and decoded on every lookup (preloading keeps the raw bytes in memory).
// Every call takes the reader's own lock.
class IconResources {
public:
    static constexpr const char* kCountName = "numicons";

    explicit IconResources(std::string path);

    // True when the file is a resource file with a "numicons" resource; otherwise the set is
    // not of this form and holds nothing.
    bool Init(bool preload);
    bool InitFromBytes(std::vector<uint8_t> bytes, bool preload);
    bool IsReady() const;
    // Closes the file and opens it again: every loaded resource is dropped, and loaded again
    // when preload asks for it.
    bool Reopen(bool preload);

    // The value of "numicons".
    int32_t NumIcons() const;
    // The id of the index-th raw resource, in file order.
    std::optional<int32_t> RawIdAt(size_t index) const;
    bool HasIcon(int32_t number) const;

    // The picture of exactly that number, or nullopt (also when its bytes are no picture).
    std::optional<IconImage> GetBitmap(int32_t number) const;
    // The number's picture, or icon 128's when the set has no resource of that number; a
    // resource that is there but holds no picture gives nullopt.
    std::optional<IconImage> GetIcon(int32_t number) const;

private:
    bool Adopt(bool opened, bool preload);
    std::optional<IconImage> BitmapLocked(int32_t number) const;

    std::string m_path;
    mutable std::mutex m_lock;
    ResourceFile m_file;
    int32_t m_count = 0;
    bool m_ready = false;
};
