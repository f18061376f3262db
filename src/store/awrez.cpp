#include "store/awrez.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace awrez {

namespace {

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

constexpr uint64_t kEntrySize = 16;

}  // namespace

std::unique_ptr<awrez_stream> awrez_stream::OpenFile(const std::string& path)
{
    // Non-blocking so that a FIFO in the icon set's place cannot hang the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<awrez_stream> stream(new awrez_stream);
    stream->m_fd = fd;
    stream->m_size = uint64_t(st.st_size);
    return stream;
}

std::unique_ptr<awrez_stream> awrez_stream::FromBytes(std::vector<uint8_t> bytes)
{
    std::unique_ptr<awrez_stream> stream(new awrez_stream);
    stream->m_size = bytes.size();
    stream->m_bytes = std::move(bytes);
    return stream;
}

awrez_stream::~awrez_stream()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool awrez_stream::ReadAt(uint64_t offset, void* out, size_t size) const
{
    if (!Holds(offset, size)) return false;
    if (size == 0) return true;
    if (m_fd < 0) {
        std::memcpy(out, m_bytes.data() + offset, size);
        return true;
    }
    // pread rather than a mapping: a file cut short under us gives a short read, not a signal.
    auto* dst = static_cast<uint8_t*>(out);
    while (size > 0) {
        ssize_t n = ::pread(m_fd, dst, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        dst += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

std::optional<awrez_file> awrez_file_open(const awrez_stream& stream)
{
    uint8_t header[kHeaderSize];
    if (!stream.ReadAt(0, header, sizeof header)) return std::nullopt;

    // The directory begins with its own offset, which is all that tells a container apart.
    const uint64_t dirOffset = uint64_t(Be32(header + 28)) + kHeaderSize;
    uint8_t self[4];
    if (!stream.ReadAt(dirOffset, self, sizeof self)) return std::nullopt;
    const uint32_t selfOffset = Be32(self);
    if (selfOffset != dirOffset) {
        std::printf("%" PRIu32 " != %" PRIu64 "\n", selfOffset, dirOffset);
        std::fflush(stdout);
        return std::nullopt;
    }
    // Then the word 7, the tag "%_nm" and the block count; only the count matters.
    uint8_t head[12];
    if (!stream.ReadAt(dirOffset + sizeof self, head, sizeof head)) return std::nullopt;

    awrez_file file;
    file.block_count = Be32(head + 8);
    uint64_t cursor = dirOffset + sizeof self + sizeof head;
    // Every count is checked against the bytes that are really there before anything is sized
    // by it, so a hostile count cannot allocate more than the file could describe.
    if (!stream.Holds(cursor, uint64_t(file.block_count) * kEntrySize)) return std::nullopt;
    file.entries.resize(file.block_count);
    for (auto& entry : file.entries) {
        uint8_t raw[kEntrySize];
        if (!stream.ReadAt(cursor, raw, sizeof raw)) return std::nullopt;
        entry.tag = Be32(raw);
        entry.reserved = Be32(raw + 4);
        entry.names_size = Be32(raw + 8);
        entry.names_offset = Be32(raw + 12);
        cursor += kEntrySize;
    }

    file.blocks.resize(file.block_count);
    for (auto& block : file.blocks) {
        uint8_t raw[8];
        if (!stream.ReadAt(cursor, raw, sizeof raw)) return std::nullopt;
        cursor += sizeof raw;
        block.tag = Be32(raw);
        block.count = Be32(raw + 4);
        const uint64_t tableSize = uint64_t(block.count) * kEntrySize;
        if (!stream.Holds(cursor, tableSize)) return std::nullopt;
        std::vector<uint8_t> table(tableSize);
        if (!stream.ReadAt(cursor, table.data(), table.size())) return std::nullopt;
        cursor += tableSize;
        block.items.resize(block.count);
        for (uint32_t i = 0; i < block.count; ++i) {
            const uint8_t* p = table.data() + uint64_t(i) * kEntrySize;
            block.items[i] = {Be32(p), Be32(p + 4), Be32(p + 8), Be32(p + 12)};
        }
    }
    return file;
}

const awrez_block* awrez_find_block(const awrez_file& file, uint32_t tag, size_t* index)
{
    for (size_t i = 0; i < file.blocks.size(); ++i) {
        if (file.blocks[i].tag == tag) {
            if (index) *index = i;
            return &file.blocks[i];
        }
    }
    return nullptr;
}

}  // namespace awrez
