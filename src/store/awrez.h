#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Reader of AWRZ containers: a block-structured file of big-endian records. Only the header and
// the directory are read here; the data of an item is read by whoever needs it, through the same
// stream.
namespace awrez {

// The bytes of a container: a file kept open for reads at any offset, or a copy in memory. Its
// size is taken once, when it is opened, and every read is checked against it, so a damaged
// offset can only make a read fail.
class awrez_stream {
public:
    // Nullptr when the path cannot be opened as a regular file.
    static std::unique_ptr<awrez_stream> OpenFile(const std::string& path);
    static std::unique_ptr<awrez_stream> FromBytes(std::vector<uint8_t> bytes);

    ~awrez_stream();
    awrez_stream(const awrez_stream&) = delete;
    awrez_stream& operator=(const awrez_stream&) = delete;

    uint64_t Size() const { return m_size; }
    // Reads exactly `size` bytes at `offset`; false (and nothing promised in `out`) otherwise.
    bool ReadAt(uint64_t offset, void* out, size_t size) const;
    // True when `size` bytes starting at `offset` lie inside the stream.
    bool Holds(uint64_t offset, uint64_t size) const
    {
        return offset <= m_size && size <= m_size - offset;
    }

private:
    awrez_stream() = default;

    int m_fd = -1;
    std::vector<uint8_t> m_bytes;
    uint64_t m_size = 0;
};

struct awrez_block_item {
    uint32_t id = 0;
    uint32_t reserved = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

struct awrez_block {
    uint32_t tag = 0;
    uint32_t count = 0;
    std::vector<awrez_block_item> items;
};

struct awrez_block_entry {
    uint32_t tag = 0;
    uint32_t reserved = 0;
    uint32_t names_size = 0;
    uint32_t names_offset = 0;
};

struct awrez_file {
    uint32_t block_count = 0;
    std::vector<awrez_block_entry> entries;
    // One per block entry, in directory order, from the block item tables.
    std::vector<awrez_block> blocks;
};

// The header is 32 bytes; name tables start right after it.
constexpr uint64_t kHeaderSize = 32;

// Reads the header and the directory. Nullopt when the stream is not a valid container; a
// directory whose self-offset does not match prints "<read> != <expected>" on standard output.
std::optional<awrez_file> awrez_file_open(const awrez_stream& stream);

// The first block with that tag (a four-character code as its big-endian value), and its index
// in the directory through `index`; nullptr when there is none.
const awrez_block* awrez_find_block(const awrez_file& file, uint32_t tag, size_t* index = nullptr);

}  // namespace awrez
