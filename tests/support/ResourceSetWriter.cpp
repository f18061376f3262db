#include "ResourceSetWriter.h"

#include <bit>
#include <cstring>

namespace resset {

namespace {

constexpr uint32_t kInt32Type = 0x4C4F4E47;   // 'LONG'
constexpr uint32_t kRectType = 0x52454354;    // 'RECT'
constexpr uint32_t kStringType = 0x43535452;  // 'CSTR'
constexpr uint32_t kRawType = 0x52415754;     // 'RAWT'
constexpr uint32_t kPattern[3] = {0xFFFFFFFF, 0x000003E9, 0x00000000};

void Put(Bytes& out, uint32_t v, bool little)
{
    if (little)
        out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    else
        out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

void SetAt(Bytes& out, size_t at, uint32_t v, bool little)
{
    Bytes word;
    Put(word, v, little);
    std::memcpy(out.data() + at, word.data(), 4);
}

// The unused-slot filler, by offset from the start of the resources.
void PutPattern(Bytes& out, size_t base, size_t upTo, bool little)
{
    while (out.size() - base < upTo) Put(out, kPattern[((out.size() - base) / 4) % 3], little);
}

}  // namespace

Bytes Int32Item(int32_t value, bool little)
{
    Bytes out;
    Put(out, uint32_t(value), little);
    return out;
}

Bytes RectItem(float left, float top, float right, float bottom, bool little)
{
    Bytes out;
    for (float f : {left, top, right, bottom}) Put(out, std::bit_cast<uint32_t>(f), little);
    return out;
}

Bytes StringItem(const std::string& text)
{
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

Bytes Flatten(uint32_t what, const std::vector<FlatField>& fields, bool little)
{
    Bytes out;
    Put(out, 0x464F4231, little);  // 'FOB1'
    Put(out, 0, little);
    Put(out, 0, little);  // the size, set below
    Put(out, what, little);
    out.push_back(0x01);
    for (const FlatField& f : fields) {
        const bool single = f.items.size() == 1;
        out.push_back(uint8_t(0x01 | (f.fixedSize ? 0x04 : 0) | (single ? 0x08 : 0)));
        Put(out, f.type, little);
        if (!single) Put(out, uint32_t(f.items.size()), little);
        Bytes data;
        for (const Bytes& item : f.items) {
            if (!f.fixedSize) Put(data, uint32_t(item.size()), little);
            data.insert(data.end(), item.begin(), item.end());
            if (!f.fixedSize)
                while (data.size() % 8) data.push_back(0);
        }
        Put(out, uint32_t(data.size()), little);
        out.push_back(uint8_t(f.name.size()));
        out.insert(out.end(), f.name.begin(), f.name.end());
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0);
    SetAt(out, 8, uint32_t(out.size()), little);
    return out;
}

Bytes ArchivedPicture(uint32_t width, uint32_t height, int32_t space, const Bytes& pixels,
                      int32_t rowBytes, bool little)
{
    if (rowBytes == 0) rowBytes = int32_t(pixels.size() / (height ? height : 1));
    return Flatten(
        0x41524348,  // any code: the fields say what it is
        {{"class", kStringType, {StringItem("BBitmap")}, false},
         {"_frame", kRectType, {RectItem(0, 0, float(width) - 1, float(height) - 1, little)}},
         {"_cspace", kInt32Type, {Int32Item(space, little)}},
         {"_bmflags", kInt32Type, {Int32Item(0, little)}},
         {"_rowbytes", kInt32Type, {Int32Item(rowBytes, little)}},
         {"_data", kRawType, {pixels}, false}},
        little);
}

Bytes SolidPicture(std::array<uint8_t, 4> rgba, uint32_t width, uint32_t height, bool little)
{
    Bytes pixels;
    for (uint32_t i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {rgba[2], rgba[1], rgba[0], rgba[3]});  // B, G, R, A
    return ArchivedPicture(width, height, 0x2008, pixels, 0, little);
}

Bytes ResourceFile(const std::vector<Resource>& resources, bool little)
{
    Bytes out;
    if (little) {
        out = {'R', 'S', 0, 0};
    } else {
        out = {'J', 'o', 'y', '!', 'r', 'e', 's', 'f'};
        out.resize(0x28, 0);
    }
    const size_t base = out.size();
    const auto count = uint32_t(resources.size());
    const uint32_t indexSize = (132 + 12 * count + 0x5FF) / 0x600 * 0x600;
    const uint32_t unknownAt = 0x44 + indexSize;
    uint32_t dataAt = unknownAt + 0x168;

    Put(out, 0x444F1000, little);
    Put(out, count, little);
    Put(out, 0x44, little);
    Put(out, 0x44 + indexSize, little);
    for (int i = 0; i < 13; ++i) Put(out, 0, little);

    Put(out, 0x44, little);
    Put(out, indexSize, little);
    PutPattern(out, base, 0x44 + 8 + 4, little);
    Put(out, unknownAt, little);
    Put(out, 0x168, little);
    PutPattern(out, base, 0x44 + 120, little);
    const size_t tableWords = out.size();
    Put(out, 0, little);
    Put(out, 0, little);
    PutPattern(out, base, 0x44 + 132, little);
    uint32_t offset = dataAt;
    for (const Resource& r : resources) {
        Put(out, offset, little);
        Put(out, uint32_t(r.data.size()), little);
        Put(out, 0, little);
        offset += uint32_t(r.data.size());
    }
    PutPattern(out, base, unknownAt + 0x168, little);
    for (const Resource& r : resources) out.insert(out.end(), r.data.begin(), r.data.end());

    // The info table: one block per run of one type, each closed by a separator.
    Bytes table;
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        if (i == 0 || r.type != resources[i - 1].type) Put(table, r.type, little);
        Put(table, uint32_t(r.id), little);
        Put(table, uint32_t(i + 1), little);
        const uint16_t nameSize = r.name.empty() ? 0 : uint16_t(r.name.size() + 1);
        if (little)
            table.insert(table.end(), {uint8_t(nameSize), uint8_t(nameSize >> 8)});
        else
            table.insert(table.end(), {uint8_t(nameSize >> 8), uint8_t(nameSize)});
        table.insert(table.end(), r.name.begin(), r.name.end());
        if (nameSize) table.push_back(0);
        if (i + 1 == resources.size() || resources[i + 1].type != r.type) {
            Put(table, 0xFFFFFFFF, little);
            Put(table, 0xFFFFFFFF, little);
        }
    }
    if (resources.empty()) {
        Put(table, 0xFFFFFFFF, little);
        Put(table, 0xFFFFFFFF, little);
    }
    uint32_t sum = 0;
    for (size_t at = 0; at < table.size(); at += 4) {
        uint32_t word = 0;
        for (size_t k = at; k < std::min(table.size(), at + 4); ++k) word = (word << 8) + table[k];
        sum += word;
    }
    Put(table, sum, little);
    Put(table, 0, little);
    SetAt(out, tableWords, uint32_t(out.size() - base), little);
    SetAt(out, tableWords + 4, uint32_t(table.size()), little);
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

Bytes IconResourceSet(const std::vector<std::pair<int32_t, Bytes>>& pictures, int32_t count,
                      bool little)
{
    std::vector<Resource> resources;
    resources.push_back({kInt32Type, 1, "numicons",
                         Int32Item(count < 0 ? int32_t(pictures.size()) : count, little)});
    for (const auto& [id, bytes] : pictures) resources.push_back({kRawType, id, "", bytes});
    return ResourceFile(resources, little);
}

}  // namespace resset
