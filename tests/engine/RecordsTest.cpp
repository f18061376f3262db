#include "HexBytes.h"
#include "engine/HLProtocol.h"
#include "engine/Records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hl;

namespace {

// A plausible article record with one flavor.
std::vector<uint8_t> Article(uint32_t id, uint16_t year, uint32_t seconds, uint32_t parent,
                             const std::string& title, const std::string& poster)
{
    std::vector<uint8_t> r;
    auto u32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) r.push_back(uint8_t(v >> s));
    };
    u32(id);
    r.push_back(uint8_t(year >> 8));
    r.push_back(uint8_t(year));
    r.insert(r.end(), {0, 0});
    u32(seconds);
    u32(parent);
    u32(0);                     // flags
    r.insert(r.end(), {0, 1});  // one flavor
    r.push_back(uint8_t(title.size()));
    r.insert(r.end(), title.begin(), title.end());
    r.push_back(uint8_t(poster.size()));
    r.insert(r.end(), poster.begin(), poster.end());
    r.push_back(10);
    const std::string flavor = "text/plain";
    r.insert(r.end(), flavor.begin(), flavor.end());
    r.insert(r.end(), {0x01, 0x00});  // article size 256
    return r;
}

std::vector<uint8_t> Head(uint32_t count)
{
    return Cat({Hex("00000001"),
                {uint8_t(count >> 24), uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count)},
                Hex("00 00")});
}

}  // namespace

TEST(Records, UserEntry)
{
    const auto e = ReadUserEntry(Cat({Hex("0005 0080 0002 0003"), Ascii("bob")}));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->sock, 5);
    EXPECT_EQ(e->icon, 128);
    EXPECT_EQ(e->color, 2);
    EXPECT_EQ(e->nick, "bob");

    const std::string forty(40, 'n');
    const auto longNick = ReadMemberRecord(Cat({Hex("0001 0002 0003 0028"), Ascii(forty)}));
    ASSERT_TRUE(longNick.has_value());
    EXPECT_EQ(longNick->nick, forty) << "the reader keeps the bytes";
    EXPECT_EQ(KeepNick(longNick->nick), std::string(31, 'n')) << "the engine keeps 31";

    EXPECT_EQ(ReadUserEntry(Cat({Hex("0001 0002 0003 0010"), Ascii("bob")}))->nick, "bob")
        << "a nick length past the field is bounded by the field";
    EXPECT_EQ(ReadUserEntry(Hex("0001 0002 0003 0000"))->nick, "");
    EXPECT_FALSE(ReadUserEntry(Hex("0001 0002 0003 00")).has_value());
    EXPECT_FALSE(ReadUserEntry({}).has_value());
}

TEST(Records, FolderEntryBothLayouts)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool extended;
        bool ok;
        FolderEntry want;
    };
    const std::vector<Case> cases = {
        {"plain file",
         Cat({Ascii("TEXTttxt"), Hex("00001000 00000000 00000005"), Ascii("a.txt")}),
         false,
         true,
         {"TEXT", "ttxt", 4096, 0, "a.txt"}},
        {"plain folder with a zero in its creator",
         Cat({Ascii("fldr"), Hex("41420000 0000000C 00000000 00000003"), Ascii("Pub")}),
         false,
         true,
         {"fldr", "AB", 12, 0, "Pub"}},
        {"extended",
         Cat({Ascii("fldrn/a "), Hex("00000002 00000000 65000000 00000003"), Ascii("Pub")}),
         true,
         true,
         {"fldr", "n/a ", 2, 0x65000000, "Pub"}},
        {"name longer than the field",
         Cat({Ascii("TEXTttxt"), Hex("00000001 00000000 FFFFFFFF"), Ascii("abc")}),
         false,
         true,
         {"TEXT", "ttxt", 1, 0, "abc"}},
        {"extended read as plain takes the time as length",
         Cat({Ascii("TEXTttxt"), Hex("00000001 00000000 00000002 00000003"), Ascii("abc")}),
         false,
         true,
         {"TEXT", "ttxt", 1, 0, std::string("\0\0", 2)}},
        {"plain too short", Hex("00000000 00000000 00000000 00000000 000000"), false, false, {}},
        {"extended too short",
         Hex("00000000 00000000 00000000 00000000 00000000"),
         true,
         false,
         {}},
    };
    for (const Case& c : cases) {
        const auto e = ReadFolderEntry(c.data, c.extended);
        ASSERT_EQ(e.has_value(), c.ok) << c.name;
        if (!e) continue;
        EXPECT_EQ(e->type, c.want.type) << c.name;
        EXPECT_EQ(e->creator, c.want.creator) << c.name;
        EXPECT_EQ(e->size, c.want.size) << c.name;
        EXPECT_EQ(e->modified, c.want.modified) << c.name;
        EXPECT_EQ(e->name, c.want.name) << c.name;
    }
}

TEST(Records, ResumeRecord)
{
    const Bytes r = EncodeResumeRecord(1000, 7);
    EXPECT_EQ(r, Cat({Ascii("RFLT"), Hex("0001"), std::vector<uint8_t>(34, 0), Hex("0002"),
                      Ascii("DATA"), Hex("000003E8"), std::vector<uint8_t>(8, 0), Ascii("MACR"),
                      Hex("00000007"), std::vector<uint8_t>(8, 0)}));
    EXPECT_EQ(ReadResumeDataOffset(r), 1000u);
    EXPECT_EQ(ReadResumeDataOffset(std::span(r).first(50)), 1000u) << "reaches offset 50";
    EXPECT_FALSE(ReadResumeDataOffset(std::span(r).first(49)).has_value());
    EXPECT_EQ(ReadResumeDataOffset({}).value_or(0), 0u) << "no record gives size 0";
}

TEST(Records, HotlineDate)
{
    const auto d = ReadHotlineDate(Hex("07D0 01F4 00000E10"));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->year, 2000);
    EXPECT_EQ(d->milliseconds, 500);
    EXPECT_EQ(d->seconds, 3600u);
    EXPECT_FALSE(ReadHotlineDate(Hex("07D0 01F4 00000E")).has_value());
    Bytes again;
    AppendHotlineDate(again, *d);
    EXPECT_EQ(again, Hex("07D0 01F4 00000E10"));

    struct Case {
        uint16_t year;
        uint32_t seconds;
        int64_t unix;
    } const cases[] = {
        {1970, 5, 5},
        {2000, 0, 946684800},
        {1904, 2082844800, 0},
        {1904, 0, -2082844800},
        {2001, 5, 978307205},            // any base year counts from its own 1 January
        {2024, 86400 * 60, 1709251200},  // 1 March 2024, after a leap day
        {1900, 0, -2208988800},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HotlineDateToUnix({c.year, 0, c.seconds}), c.unix) << c.year << " " << c.seconds;
    }
    EXPECT_FALSE(HotlineDateToUnix({0, 0, 5}).has_value()) << "year 0 is no date";
}

TEST(Records, HotlineDateOfAMoment)
{
    struct Case {
        int64_t unix;
        uint16_t year;
        uint32_t seconds;
    } const cases[] = {
        {0, 1970, 0},
        {946684799, 1999, 365 * 86400 - 1},  // the last second of a year
        {946684800, 2000, 0},
        {1709251200, 2024, 86400 * 60},  // after a leap day
        {1600000000, 2020, 22163200},
        {-2082844800, 1904, 0},
        {-3000000000, 1904, 0},  // before the oldest base: its first moment
    };
    for (const Case& c : cases) {
        const HotlineDate date = HotlineDateFromUnix(c.unix);
        EXPECT_EQ(date.year, c.year) << c.unix;
        EXPECT_EQ(date.seconds, c.seconds) << c.unix;
        EXPECT_EQ(date.milliseconds, 0) << c.unix;
        if (c.unix >= -2082844800) {
            EXPECT_EQ(HotlineDateToUnix(date), c.unix);
        }
    }
}

TEST(Records, NewsFolderEntry)
{
    const auto category = ReadNewsFolderEntry(Cat({Hex("0003 000C"), std::vector<uint8_t>(16, 0xAA),
                                                   Hex("00000001 00000002 07"), Ascii("General")}));
    ASSERT_TRUE(category.has_value());
    EXPECT_EQ(category->type, kNewsCategory);
    EXPECT_EQ(category->count, 12);
    EXPECT_EQ(category->name, "General");

    const auto bundle = ReadNewsFolderEntry(Cat({Hex("0002 0004 05"), Ascii("Board")}));
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->type, kNewsBundle);
    EXPECT_EQ(bundle->count, 4);
    EXPECT_EQ(bundle->name, "Board") << "taken by its length byte, not the field size";

    EXPECT_EQ(ReadNewsFolderEntry(Cat({Hex("0002 0004 05"), Ascii("Boardxyz")}))->name, "Board");
    EXPECT_EQ(ReadNewsFolderEntry(Cat({Hex("0002 0004 09"), Ascii("Bo")}))->name, "Bo")
        << "bounded by the field";
    EXPECT_EQ(ReadNewsFolderEntry(Cat({Hex("0007 0000 01"), Ascii("X")}))->name, "X")
        << "unknown types read as bundles";
    EXPECT_FALSE(ReadNewsFolderEntry(Hex("0002 0004")).has_value());
    EXPECT_FALSE(ReadNewsFolderEntry(Hex("0003 000C 05 6162636465")).has_value())
        << "a category too short for its name length byte";
    EXPECT_FALSE(ReadNewsFolderEntry(Hex("0003")).has_value());
}

TEST(Records, ArticleList)
{
    const auto list = ReadArticleList(Cat({Head(2), Article(65543, 2000, 0, 0, "Hi", "Ann"),
                                           Article(8, 1904, 2082844800, 65543, "Re: Hi", "Bo")}));
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->articles.size(), 2u);
    EXPECT_TRUE(list->complete);
    const ArticleRecord& first = list->articles[0];
    EXPECT_EQ(first.id & 0xFFFF, 7u) << "low 16 bits of 65543";
    EXPECT_EQ(first.title, "Hi");
    EXPECT_EQ(first.poster, "Ann");
    EXPECT_EQ(first.flavor, "text/plain");
    EXPECT_EQ(first.size, 256);
    EXPECT_EQ(first.date.year, 2000);
    EXPECT_EQ(list->articles[1].parentId, 65543u);
    EXPECT_EQ(list->articles[1].title, "Re: Hi");
    EXPECT_EQ(HotlineDateToUnix(list->articles[1].date), 0);
}

TEST(Records, ArticleListNeverTrustsItsCounts)
{
    const std::vector<uint8_t> one = Article(1, 2000, 0, 0, "T", "P");
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool ok;
        size_t articles;
        bool complete;
    };
    const std::vector<Case> cases = {
        {"count larger than the records", Cat({Head(1000000), one}), true, 1, false},
        {"count smaller than the records", Cat({Head(1), one, one}), true, 1, true},
        {"no records", Head(0), true, 0, true},
        {"record cut in its title",
         Cat({Head(2), one, std::vector<uint8_t>(one.begin(), one.begin() + 24)}), true, 1, false},
        {"record cut in its article size",
         Cat({Head(1), std::vector<uint8_t>(one.begin(), one.end() - 1)}), true, 0, false},
        {"list name and description are skipped by their lengths",
         Cat({Hex("00000001 00000001 02"), Ascii("nm"), Hex("01"), Ascii("d"), one}), true, 1,
         true},
        {"list name runs past", Hex("00000001 00000001 09 4142"), false, 0, false},
        {"head cut", Hex("00000001 00000001 00"), false, 0, false},
        {"empty", {}, false, 0, false},
    };
    for (const Case& c : cases) {
        const auto list = ReadArticleList(c.data);
        ASSERT_EQ(list.has_value(), c.ok) << c.name;
        if (!list) continue;
        EXPECT_EQ(list->articles.size(), c.articles) << c.name;
        EXPECT_EQ(list->complete, c.complete) << c.name;
    }
}

TEST(Records, ArticleRecordFlavors)
{
    // No flavor at all: the record ends after the poster.
    std::vector<uint8_t> none = Cat({Hex("00000003 07D0 0000 00000000 00000000 00000000 0000"),
                                     Hex("01"), Ascii("T"), Hex("01"), Ascii("P")});
    size_t used = 0;
    auto r = ReadArticleRecord(none, &used);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(used, none.size());
    EXPECT_EQ(r->flavor, "");

    // Two flavors: the first is kept, both are stepped over.
    std::vector<uint8_t> two =
        Cat({Hex("00000003 07D0 0000 00000000 00000000 00000000 0002"), Hex("01"), Ascii("T"),
             Hex("00"), Hex("02"), Ascii("ab"), Hex("0005"), Hex("01"), Ascii("c"), Hex("0009")});
    r = ReadArticleRecord(two, &used);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(used, two.size());
    EXPECT_EQ(r->flavor, "ab");
    EXPECT_EQ(r->size, 5);
    EXPECT_EQ(r->poster, "");
    EXPECT_FALSE(ReadArticleRecord(std::span(two).first(two.size() - 1), &used).has_value());
    EXPECT_FALSE(ReadArticleRecord(std::span(two).first(21), &used).has_value());
}
