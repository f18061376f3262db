#pragma once

#include "kit/FourCC.h"
#include "store/awrez.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A resource file of the desktop system the first icon sets were made on: a header, an index of
// (offset, size) entries and an info table that gives each entry its type, id and name. Both byte
// orders are read: "RS\0\0" files (little-endian) and "Joy!resf" containers (big-endian).
// Every offset and size is checked against the file before it is used, so a damaged file can
// only fail to open or give no data; nothing is read past its end.
class ResourceFile {
public:
    static constexpr uint32_t kRawType = kit::FourCC("RAWT");
    static constexpr uint32_t kInt32Type = kit::FourCC("LONG");
    // More resources than this are no resource file (the platform's own bound).
    static constexpr uint32_t kMaxResources = 10000;

    struct Entry {
        uint32_t type = 0;
        int32_t id = 0;
        std::string name;
        // Relative to the start of the file.
        uint64_t offset = 0;
        uint32_t size = 0;
    };

    ResourceFile() = default;
    ~ResourceFile();
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    // False (and no resources) when the path cannot be read or holds no valid resource file.
    bool Open(const std::string& path);
    bool OpenBytes(std::vector<uint8_t> bytes);
    void Close();
    bool IsOpen() const { return m_stream != nullptr; }
    bool IsLittleEndian() const { return m_little; }

    // Every resource, in index order.
    const std::vector<Entry>& Entries() const { return m_entries; }
    const Entry* Find(uint32_t type, int32_t id) const;
    const Entry* FindNamed(uint32_t type, std::string_view name) const;
    // The index-th resource of that type, in index order, or nullptr.
    const Entry* EntryAt(uint32_t type, size_t index) const;

    // The bytes of a resource (from memory when preloaded), or nullopt when they cannot be read.
    std::optional<std::vector<uint8_t>> Read(const Entry& entry) const;
    // An int32 resource in the file's byte order.
    std::optional<int32_t> ReadInt32(const Entry& entry) const;
    // Reads every resource of that type into memory now.
    void Preload(uint32_t type);

private:
    bool Parse(std::unique_ptr<awrez::awrez_stream> stream);
    bool ParseAt(const awrez::awrez_stream& stream, uint64_t base);
    bool ParseInfoTable(const std::vector<uint8_t>& table, std::vector<Entry>& entries,
                        std::vector<bool>& named) const;
    uint32_t Word(const uint8_t* p) const;

    std::unique_ptr<awrez::awrez_stream> m_stream;
    std::vector<Entry> m_entries;
    // Preloaded bytes, one slot per entry (empty when not loaded).
    std::vector<std::optional<std::vector<uint8_t>>> m_loaded;
    bool m_little = true;
};
