#include "store/ArchivedBitmap.h"
#include "store/FlatMessage.h"
#include "store/HIconSet.h"
#include "store/IconResources.h"
#include "store/ResourceFile.h"

#include "AwpxEncoder.h"
#include "AwrezWriter.h"
#include "PixelCanvas.h"
#include "ResourceSetWriter.h"
#include "kit/FourCC.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using resset::Bytes;
using Rgba = std::array<uint8_t, 4>;

constexpr Rgba kRed{200, 10, 10, 255}, kGreen{10, 200, 10, 255}, kBlue{10, 10, 200, 128};

Rgba PixelAt(const IconImage& image, uint32_t x, uint32_t y)
{
    const size_t i = (size_t(y) * image.width + x) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

Bytes ThreeIcons(bool little)
{
    return resset::IconResourceSet({{128, resset::SolidPicture(kRed, 2, 2, little)},
                                    {129, resset::SolidPicture(kGreen, 3, 1, little)},
                                    {200, resset::SolidPicture(kBlue, 1, 4, little)}},
                                   -1, little);
}

class TempFile {
public:
    explicit TempFile(const Bytes& bytes)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kob-rsrc-XXXXXX").string();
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

class IconResourcesByteOrder : public ::testing::TestWithParam<bool> {};

TEST_P(IconResourcesByteOrder, ThreeIconsAndTheFallbackToIcon128)
{
    const bool little = GetParam();
    IconResources set("");
    ASSERT_TRUE(set.InitFromBytes(ThreeIcons(little), false));
    EXPECT_EQ(set.NumIcons(), 3);
    const struct {
        int number;
        uint32_t width, height;
        Rgba colour;
    } cases[] = {{128, 2, 2, kRed}, {129, 3, 1, kGreen}, {200, 1, 4, kBlue}, {5, 2, 2, kRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        auto image = set.GetIcon(c.number);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(PixelAt(*image, c.width - 1, c.height - 1), c.colour);
    }
    EXPECT_FALSE(set.GetBitmap(5));
    EXPECT_EQ(set.RawIdAt(0), 128);
    EXPECT_EQ(set.RawIdAt(2), 200);
    EXPECT_FALSE(set.RawIdAt(3));
}

INSTANTIATE_TEST_SUITE_P(BothOrders, IconResourcesByteOrder, ::testing::Bool());

TEST(IconResourcesTest, AResourceThatIsNoPictureGivesNothingAndNoFallback)
{
    IconResources set("");
    ASSERT_TRUE(set.InitFromBytes(
        resset::IconResourceSet({{128, resset::SolidPicture(kRed)}, {7, Bytes{1, 2, 3}}}), false));
    EXPECT_FALSE(set.GetIcon(7));
    EXPECT_TRUE(set.GetIcon(8));
}

TEST(IconResourcesTest, ColourSpacesBecomeRgba)
{
    const struct {
        const char* what;
        int32_t space;
        Bytes pixel;
        std::optional<Rgba> expected;
    } cases[] = {
        {"32-bit", 0x0008, {30, 20, 10, 0}, Rgba{10, 20, 30, 255}},
        {"32-bit, transparent colour", 0x0008, {0x77, 0x74, 0x77, 0}, Rgba{255, 255, 255, 0}},
        {"32-bit with alpha", 0x2008, {30, 20, 10, 99}, Rgba{10, 20, 30, 99}},
        {"32-bit big-endian with alpha", 0x3008, {99, 10, 20, 30}, Rgba{10, 20, 30, 99}},
        {"24-bit", 0x0003, {30, 20, 10}, Rgba{10, 20, 30, 255}},
        {"24-bit big-endian", 0x1003, {10, 20, 30}, Rgba{10, 20, 30, 255}},
        {"grey", 0x0002, {77}, Rgba{77, 77, 77, 255}},
        {"palette (not read)", 0x0004, {5}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = ArchivedBitmap::FromBytes(resset::ArchivedPicture(1, 1, c.space, c.pixel));
        ASSERT_EQ(image.has_value(), c.expected.has_value());
        if (image) {
            EXPECT_EQ(PixelAt(*image, 0, 0), *c.expected);
        }
    }
}

TEST(IconResourcesTest, ArchivesThatLieAboutTheirSizeGiveNothing)
{
    const Bytes twoRows(2 * 2 * 4, 9);
    const struct {
        const char* what;
        Bytes archive;
    } cases[] = {
        {"rows shorter than the width", resset::ArchivedPicture(2, 2, 0x2008, twoRows, 4)},
        {"data shorter than the rows", resset::ArchivedPicture(2, 3, 0x2008, twoRows, 8)},
        {"negative row length", resset::ArchivedPicture(2, 2, 0x2008, twoRows, -8)},
        {"huge frame", resset::ArchivedPicture(100000, 2, 0x2008, twoRows, 8)},
        {"not a picture",
         resset::Flatten(
             1, {{"class", FlatMessage::kStringType, {resset::StringItem("BView")}, false}})},
        {"empty class name",
         resset::Flatten(1, {{"class", FlatMessage::kStringType, {resset::Bytes{}}, false}})},
        {"not a message", Bytes{'F', 'O', 'B', '2', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ArchivedBitmap::FromBytes(c.archive));
    }
    EXPECT_TRUE(ArchivedBitmap::FromBytes(resset::ArchivedPicture(2, 2, 0x2008, twoRows, 8)));
}

TEST(IconResourcesTest, FlatMessageArraysAndPaddedItems)
{
    auto flat = resset::Flatten(7, {{"names",
                                     FlatMessage::kStringType,
                                     {resset::StringItem("a"), resset::StringItem("longer one")},
                                     false},
                                    {"n", FlatMessage::kInt32Type, {resset::Int32Item(-5)}}});
    auto message = FlatMessage::Unflatten(flat);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->What(), 7u);
    EXPECT_EQ(message->String("names", 1), "longer one");
    EXPECT_EQ(message->Int32("n"), -5);
    // Cut anywhere before its end, the record is refused rather than read past.
    for (size_t cut = 0; cut + 1 < flat.size(); ++cut) {
        Bytes shorter(flat.begin(), flat.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(FlatMessage::Unflatten(shorter)) << cut;
    }
}

TEST(IconResourcesTest, DamagedResourceFilesAreNoIconSet)
{
    const Bytes good = ThreeIcons(true);
    auto damaged = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    const size_t tableEnd = good.size();
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"bad magic", damaged(4, 0x01)},
        {"wild resource count", damaged(8 + 3, 0x7F)},
        {"index entry past the end", damaged(4 + 0x44 + 132 + 4 + 3, 0x7F)},
        {"info table check sum", damaged(tableEnd - 12, good[tableEnd - 12] ^ 0x55)},
        {"empty", Bytes{}},
        {"just the magic", Bytes{'R', 'S', 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceFile file;
        EXPECT_FALSE(file.OpenBytes(c.bytes));
        HIconSet set;
        EXPECT_EQ(set.OpenBytes(c.bytes, false), HIconSet::Form::None);
        EXPECT_FALSE(set.GetIcon(128));
    }
    // Every cut of the file is handled.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        HIconSet set;
        set.OpenBytes(Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut)), false);
        set.GetIcon(128);
    }
}

TEST(IconResourcesTest, TheFormIsChosenByTheCountResource)
{
    AwrezWriter awrz;
    PixelCanvas canvas(2, 2);
    canvas.Rect(0, 0, 1, 1, 'r');
    awrz.AddItem(kit::FourCC("ICON"), 128, "", EncodeAwpx(canvas));
    const struct {
        const char* what;
        Bytes bytes;
        HIconSet::Form form;
    } cases[] = {
        {"resource file with numicons", ThreeIcons(true), HIconSet::Form::Resources},
        {"resource file without numicons",
         resset::ResourceFile({{ResourceFile::kRawType, 128, "", resset::SolidPicture(kRed)}}),
         HIconSet::Form::None},
        {"AWRZ container", awrz.Bytes(), HIconSet::Form::DataFile},
        {"neither", Bytes(100, 0), HIconSet::Form::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HIconSet set;
        EXPECT_EQ(set.OpenBytes(c.bytes, false), c.form);
        EXPECT_EQ(set.GetIcon(128).has_value(), c.form != HIconSet::Form::None);
    }
}

struct Gathered {
    int32_t total = -1;
    std::vector<int16_t> numbers;
};

Gathered Gather(HIconSet& set)
{
    Gathered g;
    std::atomic<bool> stop{false};
    set.Gather(
        stop, [&](int32_t total) { g.total = total; },
        [&](const std::vector<int16_t>& n) {
            g.numbers.insert(g.numbers.end(), n.begin(), n.end());
        });
    return g;
}

TEST(IconResourcesTest, GatheringFollowsEachForm)
{
    {
        SCOPED_TRACE("resource ids in file order");
        HIconSet set;
        set.OpenBytes(resset::IconResourceSet({{300, resset::SolidPicture(kRed)},
                                               {128, resset::SolidPicture(kGreen)},
                                               {-2, resset::SolidPicture(kBlue)}}),
                      false);
        const Gathered g = Gather(set);
        EXPECT_EQ(g.total, 3);
        EXPECT_EQ(g.numbers, (std::vector<int16_t>{300, 128, -2}));
    }
    {
        SCOPED_TRACE("numicons above the resources there are");
        HIconSet set;
        set.OpenBytes(resset::IconResourceSet({{1, resset::SolidPicture(kRed)}}, 50), false);
        const Gathered g = Gather(set);
        EXPECT_EQ(g.total, 50);
        EXPECT_EQ(g.numbers, (std::vector<int16_t>{1}));
    }
    {
        SCOPED_TRACE("AWRZ with a repeated number and a broken record");
        AwrezWriter awrz;
        PixelCanvas canvas(2, 2);
        canvas.Rect(0, 0, 1, 1, 'r');
        for (uint32_t id : {65535u, 5u, 128u, 5u, 40000u})
            awrz.AddItem(kit::FourCC("ICON"), id, "", EncodeAwpx(canvas));
        awrz.AddItem(kit::FourCC("ICON"), 77, "", Bytes{1, 2, 3});
        HIconSet set;
        ASSERT_EQ(set.OpenBytes(awrz.Bytes(), false), HIconSet::Form::DataFile);
        const Gathered g = Gather(set);
        EXPECT_EQ(g.total, 5);
        std::vector<int16_t> expected{5, 128, int16_t(40000), int16_t(65535)};
        EXPECT_EQ(g.numbers, expected);
    }
}

TEST(IconResourcesTest, ReloadReadsTheFileAgainAndPreloadKeepsTheBytes)
{
    TempFile file(ThreeIcons(true));
    HIconSet set;
    ASSERT_EQ(set.Open(file.Path(), false), HIconSet::Form::Resources);
    file.Write(resset::IconResourceSet({{128, resset::SolidPicture(kGreen)}}));
    set.Reload(false);
    ASSERT_TRUE(set.GetIcon(128));
    EXPECT_EQ(PixelAt(*set.GetIcon(128), 0, 0), kGreen);

    HIconSet preloaded;
    ASSERT_EQ(preloaded.Open(file.Path(), true), HIconSet::Form::Resources);
    file.Write({});
    EXPECT_TRUE(preloaded.GetIcon(128));
    HIconSet plain;
    file.Write(ThreeIcons(true));
    ASSERT_EQ(plain.Open(file.Path(), false), HIconSet::Form::Resources);
    file.Write({});
    EXPECT_FALSE(plain.GetIcon(128)) << "a file cut short after opening gives no picture";
}

}  // namespace
