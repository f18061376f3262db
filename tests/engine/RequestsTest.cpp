#include "HexBytes.h"
#include "engine/HLProtocol.h"
#include "engine/Requests.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace hl;

namespace {

using FieldSpec = std::pair<uint16_t, std::vector<uint8_t>>;

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v);
}

// What a request must look like, written out independently of the builder.
std::vector<uint8_t> Expected(uint32_t typeWord, uint32_t id, const std::vector<FieldSpec>& fields)
{
    std::vector<uint8_t> body;
    Put16(body, uint32_t(fields.size()));
    for (const auto& [fid, data] : fields) {
        Put16(body, fid);
        Put16(body, uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
    }
    std::vector<uint8_t> out;
    Put32(out, typeWord);
    Put32(out, id);
    Put32(out, 0);
    Put32(out, uint32_t(body.size()));
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Levels(std::vector<std::string> levels)
{
    std::vector<uint8_t> out;
    Put16(out, uint32_t(levels.size()));
    for (const std::string& l : levels) {
        Put16(out, 0);
        out.push_back(uint8_t(l.size()));
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

std::vector<uint8_t> U16(uint16_t v)
{
    return {uint8_t(v >> 8), uint8_t(v)};
}
std::vector<uint8_t> U32(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

struct RequestCase {
    const char* name;
    std::optional<Bytes> built;
    std::vector<uint8_t> expected;
};

}  // namespace

TEST(Requests, FixedBytesFromTheProtocol)
{
    // A request without fields: 22 bytes, total and data size 2, count 0.
    EXPECT_EQ(BuildGetUsersList(3), Hex("0000012C 00000003 00000000 00000002 00000002 0000"));
    // The mode request carries flags 0x10 and type 1 in its type word.
    EXPECT_EQ(BuildKobaltrineMode(4), Hex("10000001 00000004 00000000 00000002 00000002 0000"));
    // Login: icon 128, login "a", no password, nick "N": count 4, total size 24.
    EXPECT_EQ(BuildLogin(2, "a", "", "N", 128),
              Hex("0000006B 00000002 00000000 00000018 00000018 0004"
                  "0068 0002 0080  0069 0001 9E  0066 0001 4E  00A0 0002 0097"));
    // User ids go as 2-byte fields everywhere: a kick of user 5 is 28 bytes; the ban puts
    // option 1 first and is 34 bytes.
    const Bytes kick = BuildUserKick(9, 5);
    EXPECT_EQ(kick, Hex("0000006E 00000009 00000000 00000008 00000008 0001 0067 0002 0005"));
    const Bytes ban = BuildUserKickBan(9, 5);
    EXPECT_EQ(ban.size(), 34u);
    EXPECT_EQ(ban, Hex("0000006E 00000009 00000000 0000000E 0000000E 0002"
                       "0071 0002 0001 0067 0002 0005"));
    // Ids above 32767 stay unsigned 16-bit.
    EXPECT_EQ(BuildUserGetInfo(7, 0xFFFE),
              Hex("0000012F 00000007 00000000 00000008 00000008 0001 0067 0002 FFFE"));
    EXPECT_EQ(BuildChatCreate(8, 12),
              Hex("00000070 00000008 00000000 00000008 00000008 0001 0067 0002 000C"));
    EXPECT_EQ(BuildChatInvite(8, 0x2A, 40000),
              Hex("00000071 00000008 00000000 00000010 00000010 0002"
                  "0072 0004 0000002A 0067 0002 9C40"));
}

TEST(Requests, EveryRequestHasItsFieldsInOrder)
{
    const std::string nick2("\x82\xa0\x82\xa2", 4);  // two double-byte characters on the wire
    const RequestCase cases[] = {
        {"login without credentials", BuildLogin(2, "", "", "N", 128),
         Expected(107, 2, {{104, U16(128)}, {102, Ascii("N")}, {160, U16(151)}})},
        {"login with nothing but icon: named by the default nick", BuildLogin(2, "", "", "", 7),
         Expected(107, 2, {{104, U16(7)}, {102, Ascii("unnamed")}, {160, U16(151)}})},
        {"agreed", BuildAgreed(3, {"Bob", 130, 2, ""}),
         Expected(121, 3, {{102, Ascii("Bob")}, {104, U16(130)}, {113, U16(2)}})},
        {"agreed with an automatic response", BuildAgreed(3, {"Bob", 130, 4 | 1, "away"}),
         Expected(121, 3,
                  {{102, Ascii("Bob")}, {104, U16(130)}, {113, U16(5)}, {215, Ascii("away")}})},
        {"user info of later servers", BuildSetUserInfo(4, {"Bob", 130, 3, "not sent"}),
         Expected(304, 4, {{102, Ascii("Bob")}, {104, U16(130)}, {113, U16(3)}})},
        {"keep-alive", BuildKeepAlive(9), Expected(500, 9, {})},
        {"login complements both", BuildLogin(2, "ab", "\x01\xff", "x", 1),
         Expected(107, 2,
                  {{104, U16(1)},
                   {105, Hex("9E9D")},
                   {106, Hex("FE00")},
                   {102, Ascii("x")},
                   {160, U16(151)}})},
        {"chat", BuildChat(5, "hello"), Expected(105, 5, {{101, Ascii("hello")}})},
        {"an action line carries chat option 1", BuildEmote(5, "waves"),
         Expected(105, 5, {{109, U16(1)}, {101, Ascii("waves")}})},
        {"chat in a private chat", BuildChatChat(5, 5, "hi"),
         Expected(105, 5, {{101, Ascii("hi")}, {114, U32(5)}})},
        {"message uses a 2-byte user id", BuildMessage(6, 0x1234, "yo"),
         Expected(108, 6, {{103, U16(0x1234)}, {101, Ascii("yo")}})},
        {"user info", BuildUserGetInfo(7, 700), Expected(303, 7, {{103, U16(700)}})},
        {"user change", BuildUserChange(8, nick2, 130),
         Expected(304, 8, {{104, U16(130)}, {102, Ascii(nick2)}})},
        {"file list of the root", BuildFileList(10, ""), Expected(200, 10, {})},
        {"file list of a lone backslash", BuildFileList(10, "\\"), Expected(200, 10, {})},
        {"file list of a folder", BuildFileList(10, "Uploads\\Music"),
         Expected(200, 10, {{202, Levels({"Uploads", "Music"})}})},
        {"make folder with parent", BuildMkDir(11, "a\\b\\New"),
         Expected(205, 11, {{201, Ascii("New")}, {202, Levels({"a", "b"})}})},
        {"make folder at the top", BuildMkDir(11, "New"), Expected(205, 11, {{201, Ascii("New")}})},
        {"delete", BuildFileDelete(12, "a\\f"),
         Expected(204, 12, {{201, Ascii("f")}, {202, Levels({"a"})}})},
        {"info", BuildGetFileInfo(13, "\\f\\"), Expected(206, 13, {{201, Ascii("f")}})},
        {"move with a source folder", BuildFileMove(14, "f", "a\\b", "c"),
         Expected(208, 14, {{201, Ascii("f")}, {202, Levels({"a", "b"})}, {212, Levels({"c"})}})},
        {"move out of the root", BuildFileMove(14, "f", "", "c\\d"),
         Expected(208, 14, {{201, Ascii("f")}, {212, Levels({"c", "d"})}})},
        // 204 goes only with a resume; 108 takes the width its value needs.
        {"upload with resume", BuildFilePut(16, "up\\x.bin", 1, 0x1234),
         Expected(
             203,
             16,
             {{201, Ascii("x.bin")}, {202, Levels({"up"})}, {108, U16(0x1234)}, {204, U16(1)}})},
        {"upload without resume", BuildFilePut(16, "x.bin", 2, 70000),
         Expected(203, 16, {{201, Ascii("x.bin")}, {108, U32(70000)}})},
        {"upload over 4 GiB", BuildFilePut(16, "x.bin", 0, 0x100000000),
         Expected(203, 16, {{201, Ascii("x.bin")}, {108, Hex("0000000100000000")}})},
        {"folder download", BuildFolderGet(17, "pub\\Music"),
         Expected(210, 17, {{201, Ascii("Music")}, {202, Levels({"pub"})}})},
        {"flat news", BuildNewsGetFile(20), Expected(101, 20, {})},
        {"flat news post", BuildNewsPost(21, "post"), Expected(103, 21, {{101, Ascii("post")}})},
        {"news root by slash", BuildNewsDirList(22, "/"), Expected(370, 22, {})},
        {"news root", BuildNewsDirList(22, ""), Expected(370, 22, {})},
        {"news folder", BuildNewsDirList(22, "Board/Sub"),
         Expected(370, 22, {{325, Levels({"Board", "Sub"})}})},
        {"article list without path", BuildNewsCategory(23, ""), Expected(371, 23, {})},
        {"article list", BuildNewsCategory(23, "Board/General"),
         Expected(371, 23, {{325, Levels({"Board", "General"})}})},
        {"delete category always has a path", BuildDeleteCategory(24, ""),
         Expected(380, 24, {{325, Levels({})}})},
        {"news folder at the top", BuildNewsCreateFolder(25, "", "F"),
         Expected(381, 25, {{201, Ascii("F")}})},
        {"news folder inside", BuildNewsCreateFolder(25, "Board", "F"),
         Expected(381, 25, {{201, Ascii("F")}, {325, Levels({"Board"})}})},
        {"category at the top", BuildNewsCreateCategory(26, "", "Misc"),
         Expected(382, 26, {{322, Ascii("Misc")}})},
        {"category inside", BuildNewsCreateCategory(26, "Board", "Misc"),
         Expected(382, 26, {{322, Ascii("Misc")}, {325, Levels({"Board"})}})},
        {"article", BuildNewsGet(27, "Board/General", 7),
         Expected(
             400,
             27, {{325, Levels({"Board", "General"})}, {326, U16(7)}, {327, Ascii("text/plain")}})},
        {"post article", BuildNewsPostThread(28, "B", 3, "Subj", "Body"),
         Expected(410, 28,
                  {{325, Levels({"B"})},
                   {326, U16(3)},
                   {328, Ascii("Subj")},
                   {334, U16(0)},
                   {327, Ascii("text/plain")},
                   {333, Ascii("Body")}})},
        {"delete article", BuildDeleteThread(29, "Board/General", 7),
         Expected(411, 29, {{326, U16(7)}, {325, Levels({"Board", "General"})}})},
        {"create chat", BuildChatCreate(30, 12), Expected(112, 30, {{103, U16(12)}})},
        {"invite", BuildChatInvite(31, 0x2A, 12),
         Expected(113, 31, {{114, U32(0x2A)}, {103, U16(12)}})},
        {"decline", BuildDeclineChat(32, 7), Expected(114, 32, {{114, U32(7)}})},
        {"join", BuildChatJoin(33, 0x2A), Expected(115, 33, {{114, U32(0x2A)}})},
        {"leave", BuildChatLeave(34, 0x2A), Expected(116, 34, {{114, U32(0x2A)}})},
        {"topic", BuildPrvChatTopicChange(35, "Topic", 9),
         Expected(120, 35, {{115, Ascii("Topic")}, {114, U32(9)}})},
    };
    for (const RequestCase& c : cases) {
        ASSERT_TRUE(c.built.has_value()) << c.name;
        EXPECT_EQ(*c.built, c.expected)
            << c.name << "\n got " << ToHex(*c.built) << "\nwant " << ToHex(c.expected);
    }
}

TEST(Requests, UserChangeSizeCountsConvertedNick)
{
    const Bytes r = *BuildUserChange(1, std::string("\x82\xa0\x82\xa2", 4), 130);
    EXPECT_EQ(r.size(), 20u + 16u);
    EXPECT_EQ(Bytes(r.begin() + 12, r.begin() + 16), Hex("00000010"));
}

TEST(Requests, DownloadCarriesResumeRecord)
{
    const Bytes r = *BuildFileGet(15, "pub\\file.zip", 1000, 0);
    // Header 22, 201 "file.zip" (4 + 8), 202 one level (4 + 2 + 3 + 3), then 203.
    const size_t at = 22 + 12 + 12;
    ASSERT_EQ(r.size(), at + 4 + 74);
    EXPECT_EQ(Bytes(r.begin() + 22, r.begin() + 34), Cat({Hex("00C9 0008"), Ascii("file.zip")}));
    EXPECT_EQ(Bytes(r.begin() + at, r.begin() + at + 4), Hex("00CB 004A"));
    const Bytes resume(r.begin() + at + 4, r.end());
    EXPECT_EQ(Bytes(resume.begin(), resume.begin() + 6), Cat({Ascii("RFLT"), Hex("0001")}));
    EXPECT_EQ(Bytes(resume.begin() + 40, resume.begin() + 46), Cat({Hex("0002"), Ascii("DATA")}));
    EXPECT_EQ(Bytes(resume.begin() + 46, resume.begin() + 50), Hex("000003E8"));
    EXPECT_EQ(Bytes(resume.begin() + 58, resume.begin() + 62), Ascii("MACR"));
    EXPECT_EQ(Bytes(resume.begin() + 62, resume.begin() + 66), Hex("00000000"));
}

TEST(Requests, RefusesWhatDoesNotFit)
{
    const std::string longest(65535, 'x');
    const std::string tooLong(65536, 'x');
    const std::string level256(256, 'n');
    // Whole requests stop at 65,536 bytes, header included.
    EXPECT_EQ(BuildChat(1, std::string(kMaxChatText, 'x'))->size(), kMaxRequestSize);
    EXPECT_FALSE(BuildChat(1, std::string(kMaxChatText + 1, 'x')).has_value());
    EXPECT_FALSE(BuildChat(1, longest).has_value());
    EXPECT_FALSE(BuildFileMove(1, longest, "", "a").has_value());
    EXPECT_FALSE(BuildChat(1, tooLong).has_value()) << "no silent cut to the low 16 bits";
    EXPECT_FALSE(BuildChatChat(1, 2, tooLong).has_value());
    EXPECT_FALSE(BuildMessage(1, 2, tooLong).has_value());
    EXPECT_FALSE(BuildNewsPost(1, tooLong).has_value());
    EXPECT_FALSE(BuildNewsPostThread(1, "B", 0, "s", tooLong).has_value());
    EXPECT_FALSE(BuildLogin(1, tooLong, "", "n", 1).has_value());

    EXPECT_FALSE(BuildFileList(1, "a\\" + level256).has_value());
    EXPECT_FALSE(BuildMkDir(1, level256 + "\\x").has_value()) << "a parent level too long";
    EXPECT_FALSE(BuildFileMove(1, "f", "a", level256).has_value());
    EXPECT_FALSE(BuildNewsDirList(1, level256).has_value());
    EXPECT_TRUE(BuildNewsDirList(1, std::string(255, 'n')).has_value());

    // Requests that name an item need one.
    EXPECT_FALSE(BuildMkDir(1, "").has_value());
    EXPECT_FALSE(BuildFileDelete(1, "\\").has_value());
    EXPECT_FALSE(BuildFileGet(1, "", 0, 0).has_value());
    EXPECT_FALSE(BuildFilePut(1, "\\\\", 1, 0).has_value());
}
