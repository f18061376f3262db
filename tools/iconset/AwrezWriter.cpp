#include "AwrezWriter.h"

#include <algorithm>

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
}

void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

void PadTo4(std::vector<uint8_t>& out)
{
    while (out.size() % 4) out.push_back(0);
}

}  // namespace

void AwrezWriter::AddItem(uint32_t tag, uint32_t id, const std::string& name,
                          std::vector<uint8_t> data)
{
    auto it = std::find_if(m_blocks.begin(), m_blocks.end(),
                           [tag](const Block& b) { return b.tag == tag; });
    if (it == m_blocks.end()) it = m_blocks.insert(m_blocks.end(), Block{tag, {}});
    it->items.push_back({id, name, std::move(data)});
}

std::vector<uint8_t> AwrezWriter::Bytes() const
{
    std::vector<uint8_t> out(32, 0);
    out[0] = 'A', out[1] = 'W', out[2] = 'R', out[3] = 'Z';
    out[5] = 1;  // version

    // Name tables, one per block; each entry padded so the next starts on a multiple of 4.
    std::vector<uint32_t> nameOffsets, nameSizes;
    for (const auto& block : m_blocks) {
        const size_t start = out.size();
        Put32(out, uint32_t(block.items.size()));
        for (const auto& item : block.items) {
            Put32(out, item.id);
            Put16(out, uint16_t(item.name.size()));
            out.insert(out.end(), item.name.begin(), item.name.end());
            PadTo4(out);
        }
        nameOffsets.push_back(uint32_t(start));
        nameSizes.push_back(uint32_t(out.size() - start));
    }

    std::vector<std::vector<uint32_t>> dataOffsets;
    size_t itemCount = 0;
    for (const auto& block : m_blocks) {
        dataOffsets.emplace_back();
        for (const auto& item : block.items) {
            dataOffsets.back().push_back(uint32_t(out.size()));
            out.insert(out.end(), item.data.begin(), item.data.end());
            PadTo4(out);
            ++itemCount;
        }
    }

    const uint32_t dirOffset = uint32_t(out.size());
    Set32(out, 24, uint32_t(16 + 24 * m_blocks.size() + 16 * itemCount));
    Set32(out, 28, dirOffset - 32);
    Put32(out, dirOffset);
    Put32(out, 7);
    out.insert(out.end(), {'%', '_', 'n', 'm'});
    Put32(out, uint32_t(m_blocks.size()));
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        Put32(out, m_blocks[b].tag);
        Put32(out, 0);
        Put32(out, nameSizes[b]);
        Put32(out, nameOffsets[b]);
    }
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        Put32(out, m_blocks[b].tag);
        Put32(out, uint32_t(m_blocks[b].items.size()));
        for (size_t i = 0; i < m_blocks[b].items.size(); ++i) {
            Put32(out, m_blocks[b].items[i].id);
            Put32(out, 0);
            Put32(out, uint32_t(m_blocks[b].items[i].data.size()));
            Put32(out, dataOffsets[b][i]);
        }
    }
    return out;
}
