#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds an AWRZ container in memory: blocks of items, each item an id, an optional name and its
// bytes. Blocks are written in the order of their first item.
class AwrezWriter {
public:
    void AddItem(uint32_t tag, uint32_t id, const std::string& name, std::vector<uint8_t> data);
    std::vector<uint8_t> Bytes() const;

private:
    struct Item {
        uint32_t id;
        std::string name;
        std::vector<uint8_t> data;
    };
    struct Block {
        uint32_t tag;
        std::vector<Item> items;
    };

    std::vector<Block> m_blocks;
};
