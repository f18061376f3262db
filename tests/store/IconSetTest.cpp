#include "store/HLDat.h"
#include "store/awrez.h"

#include "kit/FourCC.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Rgb = std::array<uint8_t, 3>;
using Rgba = std::array<uint8_t, 4>;

void Put32(Bytes& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

void Set32(Bytes& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

uint32_t Get32(const Bytes& in, size_t at)
{
    return (uint32_t(in[at]) << 24) | (uint32_t(in[at + 1]) << 16) | (uint32_t(in[at + 2]) << 8) |
           in[at + 3];
}

void PutTag(Bytes& out, const std::string& tag)
{
    out.insert(out.end(), tag.begin(), tag.begin() + 4);
}

// One AWPX record. Index rows are width wide; when the row length is longer the rest of each
// row is filled with kPadIndex, which must never show.
constexpr uint8_t kPadIndex = 0xFE;

struct Picture {
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t rowLength = 0;  // 0: the width
    std::vector<Rgb> palette{{1, 2, 3}};
    std::vector<uint8_t> indices{0};
    bool transparent = false;
    Rgba key{0, 0, 0, 0};
    std::string magic = "AWPX";
    uint16_t format = 1;
    uint8_t bits = 8;
    uint32_t paletteCount = 0;  // 0: the palette's size
};

Bytes Awpx(const Picture& p)
{
    const uint32_t rowLength = p.rowLength ? p.rowLength : p.width;
    Bytes out(64, 0);
    std::copy(p.magic.begin(), p.magic.begin() + 4, out.begin());
    out[4] = uint8_t(p.format >> 8);
    out[5] = uint8_t(p.format);
    Set32(out, 16, p.width);
    Set32(out, 20, p.height);
    Set32(out, 24, rowLength);
    std::copy(p.key.begin(), p.key.end(), out.begin() + 44);
    Set32(out, 48, p.paletteCount ? p.paletteCount : uint32_t(p.palette.size()));
    out[56] = p.bits;
    out[61] = p.transparent ? 1 : 0;
    for (const Rgb& c : p.palette) out.insert(out.end(), {c[0], c[1], c[2], 0x77});
    // Rows only as far as there are indices, so a huge height stays a small record.
    for (uint32_t y = 0; y < p.height && size_t(y) * p.width < p.indices.size(); ++y) {
        for (uint32_t x = 0; x < rowLength; ++x) {
            const size_t i = size_t(y) * p.width + x;
            out.push_back(x < p.width && i < p.indices.size() ? p.indices[i] : kPadIndex);
        }
    }
    return out;
}

// A picture of one colour, w × h.
Bytes Solid(Rgb colour, uint32_t w = 2, uint32_t h = 2)
{
    Picture p;
    p.width = w;
    p.height = h;
    p.palette = {colour};
    p.indices.assign(size_t(w) * h, 0);
    return Awpx(p);
}

struct Item {
    uint32_t id;
    Bytes data;
    std::string name;
};

struct Block {
    std::string tag;
    std::vector<Item> items;
};

// A container in the documented layout: header, name tables, item data, directory. With
// directoryFirst the directory comes before the item data, which lets a cut fall inside the
// data while the directory survives.
Bytes Container(const std::vector<Block>& blocks, bool directoryFirst = false)
{
    Bytes out{'A', 'W', 'R', 'Z', 0, 1};
    out.resize(32, 0);
    std::vector<uint32_t> nameOffsets, nameSizes;
    for (const Block& b : blocks) {
        const size_t start = out.size();
        Put32(out, uint32_t(b.items.size()));
        for (const Item& item : b.items) {
            Put32(out, item.id);
            out.push_back(uint8_t(item.name.size() >> 8));
            out.push_back(uint8_t(item.name.size()));
            out.insert(out.end(), item.name.begin(), item.name.end());
            while (out.size() % 4) out.push_back(0);
        }
        nameOffsets.push_back(uint32_t(start));
        nameSizes.push_back(uint32_t(out.size() - start));
    }

    size_t itemCount = 0;
    for (const Block& b : blocks) itemCount += b.items.size();
    const size_t dirSize = 16 + 24 * blocks.size() + 16 * itemCount;
    const size_t dataStart = directoryFirst ? out.size() + dirSize : out.size();

    // Item data back to back: offsets need not be aligned.
    Bytes data;
    std::vector<std::vector<uint32_t>> offsets;
    for (const Block& b : blocks) {
        offsets.emplace_back();
        for (const Item& item : b.items) {
            offsets.back().push_back(uint32_t(dataStart + data.size()));
            data.insert(data.end(), item.data.begin(), item.data.end());
        }
    }
    if (!directoryFirst) {
        out.insert(out.end(), data.begin(), data.end());
        while (out.size() % 4) out.push_back(0);
    }

    const uint32_t dir = uint32_t(out.size());
    Set32(out, 24, uint32_t(dirSize));
    Set32(out, 28, dir - 32);
    Put32(out, dir);
    Put32(out, 7);
    PutTag(out, "%_nm");
    Put32(out, uint32_t(blocks.size()));
    for (size_t b = 0; b < blocks.size(); ++b) {
        PutTag(out, blocks[b].tag);
        Put32(out, 0);
        Put32(out, nameSizes[b]);
        Put32(out, nameOffsets[b]);
    }
    for (size_t b = 0; b < blocks.size(); ++b) {
        PutTag(out, blocks[b].tag);
        Put32(out, uint32_t(blocks[b].items.size()));
        for (size_t i = 0; i < blocks[b].items.size(); ++i) {
            Put32(out, blocks[b].items[i].id);
            Put32(out, 0);
            Put32(out, uint32_t(blocks[b].items[i].data.size()));
            Put32(out, offsets[b][i]);
        }
    }
    if (directoryFirst) out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Icons(std::vector<Item> items, bool directoryFirst = false)
{
    return Container({{"ICON", std::move(items)}}, directoryFirst);
}

std::unique_ptr<HLDat> Open(const Bytes& bytes)
{
    auto dat = std::make_unique<HLDat>("");
    dat->InitFromBytes(bytes);
    return dat;
}

Rgba PixelAt(const IconImage& image, uint32_t x, uint32_t y)
{
    const size_t i = (size_t(y) * image.width + x) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

Rgba Opaque(Rgb c)
{
    return {c[0], c[1], c[2], 255};
}

class TempFile {
public:
    explicit TempFile(const Bytes& bytes)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kob-iconset-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        if (fd >= 0) ::close(fd);
        m_path = pattern;
        Write(bytes);
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    void Write(const Bytes& bytes)
    {
        std::ofstream(m_path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

constexpr Rgb kRed{200, 10, 10}, kGreen{10, 200, 10}, kBlue{10, 10, 200};

Bytes ThreeIcons()
{
    return Icons({{128, Solid(kRed, 2, 2), "Red"},
                  {129, Solid(kGreen, 3, 1), "Green"},
                  {200, Solid(kBlue, 1, 4), "Blue"}});
}

TEST(IconSetTest, ThreeIconsAndTheFallbackToIcon128)
{
    auto dat = Open(ThreeIcons());
    ASSERT_TRUE(dat->IsReady());
    EXPECT_EQ(dat->CountIcons(), 3u);
    EXPECT_EQ(dat->IconNumbers(), (std::vector<uint16_t>{128, 129, 200}));

    struct Case {
        uint16_t number;
        uint32_t width, height;
        Rgb colour;
    } cases[] = {{128, 2, 2, kRed}, {129, 3, 1, kGreen}, {200, 1, 4, kBlue}};
    for (const Case& c : cases) {
        auto image = dat->GetBitmap(c.number);
        ASSERT_TRUE(image) << c.number;
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        ASSERT_EQ(image->rgba.size(), size_t(c.width) * c.height * 4);
        EXPECT_EQ(PixelAt(*image, c.width - 1, c.height - 1), Opaque(c.colour));
        EXPECT_EQ(dat->GetIcon(c.number)->rgba, image->rgba);
    }

    const auto fallback = dat->GetBitmap(128)->rgba;
    for (uint16_t number : {0, 1, 127, 130, 199, 201, 65535}) {
        EXPECT_FALSE(dat->GetBitmap(number)) << number;
        EXPECT_FALSE(dat->HasIcon(number));
        auto image = dat->GetIcon(number);
        ASSERT_TRUE(image) << number;
        EXPECT_EQ(image->rgba, fallback);
    }

    // Without an icon 128 there is nothing to fall back to.
    auto without = Open(Icons({{129, Solid(kGreen), ""}}));
    EXPECT_FALSE(without->GetIcon(5));
    EXPECT_TRUE(without->GetIcon(129));
}

TEST(IconSetTest, ReadersDoNotShareTheirTables)
{
    auto a = Open(ThreeIcons());
    {
        auto b = Open(Icons({{128, Solid(kBlue), ""}}));
        EXPECT_EQ(PixelAt(*b->GetIcon(5), 0, 0), Opaque(kBlue));
    }
    EXPECT_EQ(PixelAt(*a->GetIcon(5), 0, 0), Opaque(kRed));
    EXPECT_TRUE(a->HasIcon(200));
}

TEST(IconSetTest, TheLaterOfTwoItemsWithOneNumberWins)
{
    // 0x10096 is icon 150 too: only the low 16 bits of an item id count.
    auto dat = Open(Icons(
        {{150, Solid(kRed, 3, 3), ""}, {129, Solid(kGreen), ""}, {0x10096, Solid(kBlue), ""}}));
    EXPECT_EQ(dat->CountIcons(), 2u);
    EXPECT_EQ(PixelAt(*dat->GetBitmap(150), 0, 0), Opaque(kBlue));
    EXPECT_EQ(dat->get_icon(150)->size, Solid(kBlue).size());
}

TEST(IconSetTest, TransparentColourOnlyWithTheFlag)
{
    const Rgb key{10, 20, 30};
    const Rgb white{255, 255, 255};
    struct Case {
        bool flag;
        Rgba keyBytes;
        Rgba first, second, third;
    } cases[] = {
        // Only the first three bytes of the key are compared.
        {true, {10, 20, 30, 99}, {255, 255, 255, 0}, Opaque(kGreen), Opaque(white)},
        // Without the flag the key is ignored, white included.
        {false, {10, 20, 30, 0}, Opaque(key), Opaque(kGreen), Opaque(white)},
    };
    for (const Case& c : cases) {
        Picture p;
        p.width = 3;
        p.palette = {key, kGreen, white};
        p.indices = {0, 1, 2};
        p.transparent = c.flag;
        p.key = c.keyBytes;
        auto dat = Open(Icons({{128, Awpx(p), ""}}));
        auto image = dat->GetBitmap(128);
        ASSERT_TRUE(image);
        EXPECT_EQ(PixelAt(*image, 0, 0), c.first) << c.flag;
        EXPECT_EQ(PixelAt(*image, 1, 0), c.second);
        EXPECT_EQ(PixelAt(*image, 2, 0), c.third);

        auto icon = dat->get_icon(128);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->transparent, c.flag);
        const std::array<uint8_t, 4> expectedKey = c.flag
                                                       ? std::array<uint8_t, 4>{10, 20, 30, 99}
                                                       : std::array<uint8_t, 4>{255, 255, 255, 255};
        EXPECT_EQ(icon->transparent_color, expectedKey);
        // The record keeps three-byte pixels; a transparent one is white there.
        EXPECT_EQ((Rgb{icon->pixels[0], icon->pixels[1], icon->pixels[2]}), c.flag ? white : key);
    }
}

// A palette of 256 distinct colours: entry i is (i, 255 - i, 7).
std::vector<Rgb> Ramp(size_t count = 256)
{
    std::vector<Rgb> palette;
    for (size_t i = 0; i < count; ++i) palette.push_back({uint8_t(i), uint8_t(255 - i), 7});
    return palette;
}

Rgba RampColour(uint8_t i)
{
    return {i, uint8_t(255 - i), 7, 255};
}

TEST(IconSetTest, A430PixelBannerKeepsColumns198To429)
{
    for (uint32_t width : {430u, 429u}) {
        Picture p;
        p.width = width;
        p.height = 2;
        p.rowLength = 436;
        p.palette = Ramp();
        p.indices.clear();
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < width; ++x) p.indices.push_back(uint8_t(x + y * 5));
        auto dat = Open(Icons({{128, Awpx(p), ""}}));
        auto image = dat->GetBitmap(128);
        ASSERT_TRUE(image) << width;
        if (width == 430) {
            ASSERT_EQ(image->width, 232u);
            EXPECT_EQ(PixelAt(*image, 0, 0), RampColour(198));
            EXPECT_EQ(PixelAt(*image, 231, 0), RampColour(uint8_t(429)));
            EXPECT_EQ(PixelAt(*image, 0, 1), RampColour(198 + 5));
            EXPECT_EQ(PixelAt(*image, 231, 1), RampColour(uint8_t(429 + 5)));
        } else {
            ASSERT_EQ(image->width, 429u);
            EXPECT_EQ(PixelAt(*image, 0, 0), RampColour(0));
            EXPECT_EQ(PixelAt(*image, 428, 1), RampColour(uint8_t(428 + 5)));
        }
        EXPECT_EQ(image->height, 2u);
    }
}

TEST(IconSetTest, RowsAreReadTopFirstAndTheirPaddingIsSkipped)
{
    Picture p;
    p.width = 3;
    p.height = 3;
    p.rowLength = 5;
    p.palette = Ramp();
    p.indices = {10, 11, 12, 20, 21, 22, 30, 31, 32};
    auto image = Open(Icons({{128, Awpx(p), ""}}))->GetBitmap(128);
    ASSERT_TRUE(image);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(*image, x, y), RampColour(uint8_t(10 * (y + 1) + x))) << x << y;
}

TEST(IconSetTest, AnIndexBeyondThePaletteTakesEntryZero)
{
    {
        Picture p;
        p.width = 4;
        p.palette = {kRed, kGreen};
        p.indices = {1, 2, 255, 0};
        auto image = Open(Icons({{128, Awpx(p), ""}}))->GetBitmap(128);
        ASSERT_TRUE(image);
        EXPECT_EQ(PixelAt(*image, 0, 0), Opaque(kGreen));
        EXPECT_EQ(PixelAt(*image, 1, 0), Opaque(kRed));
        EXPECT_EQ(PixelAt(*image, 2, 0), Opaque(kRed));
        EXPECT_EQ(PixelAt(*image, 3, 0), Opaque(kRed));
    }
    // A palette of more than 256 entries: index 255 is the last one reachable, and the rows
    // still start after every entry.
    for (bool flag : {false, true}) {
        Picture p;
        p.width = 2;
        p.palette = Ramp(300);
        p.palette[0] = kBlue;
        p.indices = {255, 3};
        p.transparent = flag;
        p.key = {1, 1, 1, 0};
        auto image = Open(Icons({{128, Awpx(p), ""}}))->GetBitmap(128);
        ASSERT_TRUE(image);
        EXPECT_EQ(PixelAt(*image, 0, 0), RampColour(255)) << flag;
        EXPECT_EQ(PixelAt(*image, 1, 0), RampColour(3));
    }
}

TEST(IconSetTest, BrokenRecordsGiveNoPictureAndSayError)
{
    struct Case {
        const char* what;
        Picture picture;
    };
    std::vector<Case> cases;
    auto base = [] {
        Picture p;
        p.width = 2;
        p.height = 2;
        p.palette = {kGreen};
        p.indices = {0, 0, 0, 0};
        return p;
    };
    {
        Picture p = base();
        p.rowLength = 2049;
        cases.push_back({"row length 2049", p});
    }
    {
        Picture p = base();
        p.magic = "AWPY";
        cases.push_back({"magic", p});
    }
    {
        Picture p = base();
        p.format = 2;
        cases.push_back({"format", p});
    }
    {
        Picture p = base();
        p.bits = 16;
        cases.push_back({"bits per pixel", p});
    }
    {
        Picture p = base();
        p.width = 0;
        p.indices.clear();
        cases.push_back({"no width", p});
    }
    {
        Picture p = base();
        p.height = 0;
        cases.push_back({"no height", p});
    }
    {
        Picture p = base();
        p.width = 3;
        p.rowLength = 2;
        cases.push_back({"row shorter than the width", p});
    }
    {
        Picture p = base();
        p.palette.clear();
        cases.push_back({"empty palette", p});
    }
    {
        Picture p = base();
        p.height = 0x7FFFFFFF;
        cases.push_back({"rows beyond the file", p});
    }
    {
        Picture p = base();
        p.paletteCount = 0xFFFFFFFF;
        cases.push_back({"palette beyond the file", p});
    }

    for (const Case& c : cases) {
        // The broken icon sits between two good ones, so nothing else depends on it failing.
        auto dat = Open(
            Icons({{128, Solid(kRed), ""}, {129, Awpx(c.picture), ""}, {130, Solid(kBlue), ""}}));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(dat->GetBitmap(129)) << c.what;
        EXPECT_FALSE(dat->get_icon(129)) << c.what;
        // What a user list draws for it: icon 128. The record is tried again each time.
        EXPECT_EQ(PixelAt(*dat->GetIcon(129), 0, 0), Opaque(kRed)) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR\nERROR\nERROR\n") << c.what;
        EXPECT_EQ(PixelAt(*dat->GetBitmap(130), 0, 0), Opaque(kBlue)) << c.what;
    }

    // The longest row allowed still decodes.
    Picture widest = base();
    widest.width = 2048;
    widest.height = 1;
    widest.indices.assign(2048, 0);
    auto image = Open(Icons({{128, Awpx(widest), ""}}))->GetBitmap(128);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2048u);
}

TEST(IconSetTest, AnItemOffsetOutsideTheFileIsABrokenRecord)
{
    for (uint32_t offset : {0xFFFFFFFFu, 0xFFFFFFC0u, 0u}) {
        Bytes bytes = Icons({{128, Solid(kRed), ""}, {129, Solid(kGreen), ""}});
        // The second item's data offset is the last word of the directory.
        Set32(bytes, bytes.size() - 4, offset);
        auto dat = Open(bytes);
        ASSERT_TRUE(dat->IsReady());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(dat->GetBitmap(129)) << offset;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR\n");
        EXPECT_TRUE(dat->GetBitmap(128));
    }
}

TEST(IconSetTest, AContainerWithoutAnIconBlockHasNoIcons)
{
    for (const Bytes& bytes : {Container({{"PICT", {{128, Solid(kRed), "x"}}}}), Container({})}) {
        auto dat = Open(bytes);
        EXPECT_TRUE(dat->IsReady());
        EXPECT_EQ(dat->CountIcons(), 0u);
        EXPECT_TRUE(dat->IconNumbers().empty());
        EXPECT_FALSE(dat->GetBitmap(128));
        EXPECT_FALSE(dat->GetIcon(128));
        EXPECT_FALSE(dat->GetIcon(7));
    }
    // The icon block need not be the first.
    auto dat =
        Open(Container({{"PICT", {{128, Solid(kRed), ""}}}, {"ICON", {{128, Solid(kBlue), ""}}}}));
    EXPECT_EQ(PixelAt(*dat->GetIcon(128), 0, 0), Opaque(kBlue));
}

TEST(IconSetTest, ResetDropsPicturesAndNamesAndTheNextLookupReadsTheFileAgain)
{
    Picture p;
    p.width = 2;
    p.palette = {kRed, kGreen};
    p.indices = {0, 1};
    const Bytes bytes = Icons({{128, Awpx(p), "Duo"}});
    TempFile file(bytes);
    HLDat dat(file.Path());
    ASSERT_TRUE(dat.Init());
    const auto before = dat.GetBitmap(128);
    ASSERT_TRUE(before);
    EXPECT_EQ(dat.get_icon(128)->name, "Duo");

    dat.Reset();
    EXPECT_EQ(dat.GetBitmap(128)->rgba, before->rgba);
    EXPECT_FALSE(dat.get_icon(128)->name);

    // A decoded picture is kept: changing the file shows only after a Reset.
    Bytes changed = bytes;
    const size_t firstIndex = Get32(changed, changed.size() - 4) + 64 + 2 * 4;
    changed[firstIndex] = 1;
    file.Write(changed);
    EXPECT_EQ(dat.GetBitmap(128)->rgba, before->rgba);
    dat.Reset();
    EXPECT_EQ(PixelAt(*dat.GetBitmap(128), 0, 0), Opaque(kGreen));
}

TEST(IconSetTest, PreloadDecodesEverythingAtOnce)
{
    TempFile file(ThreeIcons());
    HLDat lazy(file.Path()), eager(file.Path());
    ASSERT_TRUE(lazy.Init());
    ASSERT_TRUE(eager.Init());
    eager.Preload();
    file.Write({});
    // The lazy reader finds the file cut short; the eager one has every picture already.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(lazy.GetBitmap(129));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR\n");
    for (uint16_t n : {128, 129, 200}) EXPECT_TRUE(eager.GetBitmap(n)) << n;
}

TEST(IconSetTest, ADirectoryThatDoesNotPointAtItselfIsNoIconSet)
{
    Bytes bytes = ThreeIcons();
    const uint32_t dir = Get32(bytes, 28) + 32;
    Set32(bytes, dir, dir + 8);
    testing::internal::CaptureStdout();
    auto dat = Open(bytes);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::to_string(dir + 8) + " != " + std::to_string(dir) + "\n");
    EXPECT_FALSE(dat->IsReady());
    EXPECT_EQ(dat->CountIcons(), 0u);
    EXPECT_FALSE(dat->GetIcon(128));

    // A directory offset past the end of the file fails without a word.
    Set32(bytes, 28, 0xFFFFFFF0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Open(bytes)->IsReady());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(IconSetTest, NamesAreReadFromThePaddedTables)
{
    const std::string longName(3000, 'n');
    auto dat = Open(Container({
        {"TEXT", {{1, {}, "a"}, {2, {}, "bc"}, {3, {}, "def"}, {4, {}, "ghij"}, {5, {}, "k"}}},
        {"ICON",
         {{128, Solid(kRed), "Red"},
          {129, Solid(kGreen), longName},
          {130, Solid(kBlue), ""},
          {131, Solid(kBlue), "Blue Two"}}},
        {"MORE", {{128, {}, "not an icon name"}}},
    }));
    ASSERT_TRUE(dat->IsReady());
    EXPECT_EQ(dat->get_icon(128)->name, "Red");
    EXPECT_EQ(dat->get_icon(129)->name, std::string(HLDat::kMaxNameLength, 'n'));
    EXPECT_EQ(dat->get_icon(130)->name, "");
    EXPECT_EQ(dat->get_icon(131)->name, "Blue Two");
}

TEST(IconSetTest, AWildNameCountRunsToTheEndOfTheFileAndKeepsTheIcons)
{
    Bytes bytes = Icons({{128, Solid(kRed), "Red"}, {129, Solid(kGreen), "Green"}});
    // The walk goes on through the data and the directory until it runs out of file; whatever
    // it reads there as names, the icons themselves are untouched.
    Set32(bytes, 32, 0xFFFFFFFF);
    auto dat = Open(bytes);
    ASSERT_TRUE(dat->IsReady());
    EXPECT_EQ(dat->CountIcons(), 2u);
    EXPECT_EQ(PixelAt(*dat->GetBitmap(129), 0, 0), Opaque(kGreen));

    // A name longer than the rest of the file ends the walk before it.
    bytes = Icons({{128, Solid(kRed), "Red"}, {129, Solid(kGreen), "Green"}});
    bytes[32 + 4 + 4] = 0xFF;
    dat = Open(bytes);
    ASSERT_TRUE(dat->IsReady());
    EXPECT_FALSE(dat->get_icon(128)->name);
    EXPECT_FALSE(dat->get_icon(129)->name);
    EXPECT_TRUE(dat->GetBitmap(129));
}

TEST(IconSetTest, HostileCountsAllocateNothingAndGiveNoIconSet)
{
    const Bytes good = ThreeIcons();
    const uint32_t dir = Get32(good, 28) + 32;
    struct Case {
        const char* what;
        size_t at;
    } cases[] = {{"block count", dir + 12}, {"item count", dir + 16 + 16 + 4}};
    for (const Case& c : cases) {
        for (uint32_t count : {0xFFFFFFFFu, 0x10000000u, 4u}) {
            Bytes bytes = good;
            Set32(bytes, c.at, count);
            EXPECT_FALSE(Open(bytes)->IsReady()) << c.what << " " << count;
        }
    }
}

TEST(IconSetTest, EveryCutOfTheFileIsHandled)
{
    const std::vector<Item> items = {{128, Solid(kRed, 4, 3), "Red"},
                                     {129, Solid(kGreen, 2, 5), "Green"},
                                     {200, Solid(kBlue, 3, 3), "Blue"}};

    // Directory last: no cut leaves a usable directory.
    const Bytes last = Icons(items);
    for (size_t n = 0; n < last.size(); ++n) {
        testing::internal::CaptureStdout();
        auto dat = Open(Bytes(last.begin(), last.begin() + ptrdiff_t(n)));
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(dat->IsReady()) << n;
        EXPECT_FALSE(dat->GetIcon(128)) << n;
    }

    // Directory first: a cut inside the data leaves the icons before it whole and the others
    // undecodable, never half drawn.
    const Bytes first = Icons(items, true);
    const auto full = Open(first);
    for (size_t n = 0; n <= first.size(); ++n) {
        testing::internal::CaptureStdout();
        auto dat = Open(Bytes(first.begin(), first.begin() + ptrdiff_t(n)));
        for (uint16_t number : {128, 129, 200}) {
            auto image = dat->GetBitmap(number);
            if (image) {
                EXPECT_EQ(image->rgba, full->GetBitmap(number)->rgba) << n;
            }
        }
        testing::internal::GetCapturedStdout();
        if (n == first.size()) {
            EXPECT_EQ(dat->IconNumbers().size(), 3u);
        }
    }
}

TEST(IconSetTest, AFileCutShortAfterOpeningGivesNoPicture)
{
    const Bytes bytes = ThreeIcons();
    TempFile file(bytes);
    HLDat dat(file.Path());
    ASSERT_TRUE(dat.Init());
    const auto full = dat.GetBitmap(200)->rgba;
    for (size_t n = bytes.size(); n-- > 0;) {
        std::filesystem::resize_file(file.Path(), n);
        dat.Reset();
        testing::internal::CaptureStdout();
        auto image = dat.GetBitmap(200);
        testing::internal::GetCapturedStdout();
        if (image) {
            EXPECT_EQ(image->rgba, full) << n;
        }
    }
}

TEST(IconSetTest, MissingOrUnreadableFilesAreNoIconSet)
{
    const auto dir = std::filesystem::temp_directory_path();
    TempFile empty({});
    for (const std::string& path :
         {(dir / "kob-no-such-icon-set").string(), dir.string(), empty.Path()}) {
        HLDat dat(path);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(dat.Init()) << path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_FALSE(dat.IsReady());
        EXPECT_FALSE(dat.GetIcon(128));
    }
}

TEST(IconSetTest, InitAgainReplacesTheSet)
{
    TempFile file(ThreeIcons());
    HLDat dat(file.Path());
    ASSERT_TRUE(dat.Init());
    file.Write(Icons({{140, Solid(kBlue), ""}}));
    ASSERT_TRUE(dat.Init());
    EXPECT_EQ(dat.IconNumbers(), std::vector<uint16_t>{140});
    file.Write({1, 2, 3});
    EXPECT_FALSE(dat.Init());
    EXPECT_FALSE(dat.HasIcon(140));
}

TEST(IconSetTest, LookupsFromSeveralThreadsWhileResetting)
{
    auto dat = Open(ThreeIcons());
    std::vector<std::vector<uint8_t>> expected;
    for (uint16_t n : {128, 129, 200}) expected.push_back(dat->GetBitmap(n)->rgba);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const int which = (i + t) % 3;
                const uint16_t number = which == 0 ? 128 : which == 1 ? 129 : 200;
                auto image = dat->GetIcon(number);
                if (!image || image->rgba != expected[size_t(which)]) ++wrong;
            }
        });
    }
    std::thread resetter([&] {
        while (!stop) dat->Reset();
    });
    for (auto& t : threads) t.join();
    stop = true;
    resetter.join();
    EXPECT_EQ(wrong, 0);
}

TEST(IconSetTest, TheGeneratedSetOpensAndEveryIconDecodes)
{
    const auto path =
        std::filesystem::path(KOB_TEST_BUILD_DIR) / "share/kobaltrine/UserIcons/hotline.rsrc";
    HLDat dat(path.string());
    ASSERT_TRUE(dat.Init()) << path;
    const auto numbers = dat.IconNumbers();
    EXPECT_GE(numbers.size(), 40u);
    EXPECT_TRUE(dat.HasIcon(128));
    EXPECT_TRUE(dat.HasIcon(137));

    testing::internal::CaptureStdout();
    std::set<std::vector<uint8_t>> seen;
    for (uint16_t n : numbers) {
        EXPECT_GE(n, 128);
        EXPECT_LE(n, 200);
        auto icon = dat.get_icon(n);
        ASSERT_TRUE(icon) << n;
        EXPECT_TRUE(icon->name && !icon->name->empty()) << n;
        EXPECT_TRUE(icon->transparent) << n;
        auto image = dat.GetBitmap(n);
        ASSERT_TRUE(image) << n;
        EXPECT_EQ(image->width, 32u);
        EXPECT_EQ(image->height, 16u);
        size_t clear = 0;
        for (size_t i = 3; i < image->rgba.size(); i += 4) clear += image->rgba[i] == 0;
        EXPECT_GT(clear, 0u) << n;
        EXPECT_LE(clear, size_t(32 * 16) - 64) << n << " is nearly empty";
        EXPECT_TRUE(seen.insert(image->rgba).second) << n << " repeats another icon";
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(IconSetTest, ContainerReaderFindsBlocksByTag)
{
    auto stream = awrez::awrez_stream::FromBytes(
        Container({{"PICT", {{1, {1}, ""}, {2, {2, 2}, ""}}}, {"ICON", {{128, {3}, ""}}}}));
    auto file = awrez::awrez_file_open(*stream);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->block_count, 2u);
    size_t index = 99;
    const auto* icons = awrez::awrez_find_block(*file, kit::FourCC("ICON"), &index);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(index, 1u);
    ASSERT_EQ(icons->items.size(), 1u);
    EXPECT_EQ(icons->items[0].id, 128u);
    const auto* pict = awrez::awrez_find_block(*file, kit::FourCC("PICT"));
    ASSERT_NE(pict, nullptr);
    EXPECT_EQ(pict->items[1].size, 2u);
    EXPECT_EQ(awrez::awrez_find_block(*file, kit::FourCC("NONE")), nullptr);
}

}  // namespace
