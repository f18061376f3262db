// The file, news and private chat commands of the terminal client against the fake server:
// the request each one sends, and what it makes of the server's answer.

#include "CliRunFixture.h"
#include "FakeSocks5Proxy.h"

#include "engine/ByteOrder.h"
#include "engine/HLProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kobtest::CliRunTest;
using kobtest::FakeHotlineConnection;
using kobtest::FakeHotlineServer;

namespace {

using F = FakeHotlineConnection;

// A path field: the level count, then each level as two zero bytes, a length byte and its name.
hl::Bytes PathData(const std::vector<std::string>& levels)
{
    hl::Bytes out;
    hl::PutU16(out, uint16_t(levels.size()));
    for (const std::string& level : levels) {
        hl::PutU16(out, 0);
        out.push_back(uint8_t(level.size()));
        hl::PutBytes(out, level);
    }
    return out;
}

hl::Bytes FolderEntry(std::string_view type, std::string_view creator, uint32_t size,
                      std::string_view name, std::optional<uint32_t> modified = {})
{
    hl::Bytes out;
    hl::PutBytes(out, type);
    hl::PutBytes(out, creator);
    hl::PutU32(out, size);
    hl::PutU32(out, 0);
    if (modified) hl::PutU32(out, *modified);
    hl::PutU32(out, uint32_t(name.size()));
    hl::PutBytes(out, name);
    return out;
}

hl::Bytes NewsFolder(uint16_t type, uint16_t count, std::string_view name)
{
    hl::Bytes out;
    hl::PutU16(out, type);
    hl::PutU16(out, count);
    // A category's name length sits at offset 28, after fields the client does not show.
    if (type == hl::kNewsCategory) out.resize(28, 0);
    out.push_back(uint8_t(name.size()));
    hl::PutBytes(out, name);
    return out;
}

// An article list of one article: id 7, a reply to 3, posted 10 seconds into 2001 (UTC).
// One article, 7, the reply to `parent`.
hl::Bytes ArticleList(uint32_t parent = 3)
{
    hl::Bytes out;
    hl::PutU32(out, 0);
    hl::PutU32(out, 1);
    for (std::string_view text : {"General", ""}) {
        out.push_back(uint8_t(text.size()));
        hl::PutBytes(out, text);
    }
    hl::PutU32(out, 7);
    hl::PutU16(out, 2001);
    hl::PutU16(out, 0);
    hl::PutU32(out, 10);
    hl::PutU32(out, parent);
    hl::PutU32(out, 0);
    hl::PutU16(out, 1);
    for (std::string_view text : {"Re: Hello", "Ada", "text/plain"}) {
        out.push_back(uint8_t(text.size()));
        hl::PutBytes(out, text);
    }
    hl::PutU16(out, 5);
    return out;
}

hl::Bytes Date2001(uint32_t seconds)
{
    hl::Bytes out;
    hl::PutU16(out, 2001);
    hl::PutU16(out, 0);
    hl::PutU32(out, seconds);
    return out;
}

std::vector<uint8_t> FieldData(const kobtest::WireFields& fields, uint16_t id)
{
    const kobtest::WireField* field = fields.Find(id);
    return field ? std::vector<uint8_t>(field->data.begin(), field->data.end())
                 : std::vector<uint8_t>();
}

TEST_F(CliRunTest, FileAndNewsCommandsSendTheirRequestAndShowTheAnswer)
{
    struct Case {
        std::vector<std::string> args;  // after HOST
        uint16_t type;
        std::function<void(const kobtest::WireFields&)> check;
        // The server's answer to the request; nullptr: none of its own (the command is then
        // confirmed by a listing).
        std::function<void(kobtest::WireBuilder&)> answer;
        std::string out;
        bool json = false;
        bool extended = false;
        const char* refusal = nullptr;
        const char* tz = "UTC";
        const char* encoding = nullptr;  // --encoding
    };
    const Case cases[] = {
        {{"ls", "Uploads/Music"},
         hl::TRAN_FILE_LIST,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(FieldData(f, hl::FIELD_FILE_PATH), PathData({"Uploads", "Music"}));
         },
         [](kobtest::WireBuilder& r) {
             r.AddBytes(hl::FIELD_FOLDER_ENTRY, FolderEntry("fldr", "n/a ", 3, "Live"));
             r.AddBytes(hl::FIELD_FOLDER_ENTRY, FolderEntry("MP3 ", "SNDM", 4000000, "Song.mp3"));
         },
         "fldr n/a           3  Live/\n"
         "MP3  SNDM    4000000  Song.mp3\n"},
        // In another encoding the typed path goes out in it, and names come back shown once.
        {{"ls", "\xE6\x97\xA5\xE6\x9C\xAC"},
         hl::TRAN_FILE_LIST,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(FieldData(f, hl::FIELD_FILE_PATH), PathData({"\x93\xFA\x96\x7B"}));
         },
         [](kobtest::WireBuilder& r) {
             r.AddBytes(hl::FIELD_FOLDER_ENTRY,
                        FolderEntry("TEXT", "ttxt", 5, "\x93\xFA\x96\x7B.txt"));
         },
         "TEXT ttxt          5  \xE6\x97\xA5\xE6\x9C\xAC.txt\n",
         false,
         false,
         nullptr,
         "UTC",
         "Shift-JIS"},
        // The extended listing gives modification times.
        {{"ls"},
         hl::TRAN_FILE_LIST,
         [](const kobtest::WireFields& f) { EXPECT_FALSE(f.Has(hl::FIELD_FILE_PATH)); },
         [](kobtest::WireBuilder& r) {
             r.AddBytes(hl::FIELD_FOLDER_ENTRY,
                        FolderEntry("TEXT", "ttxt", 42, "Read Me.txt", 978307210));
         },
         "{\"type\":\"file\",\"name\":\"Read Me.txt\",\"folder\":false,\"file_type\":\"TEXT\","
         "\"creator\":\"ttxt\",\"size\":42,\"modified\":978307210}\n",
         true,
         true},
        // Any text is escaped as JSON wants it: quotes, backslashes, control characters (an
        // escape sequence never reaches the terminal), and bytes that are not UTF-8 become
        // U+FFFD instead of ending the program or the line.
        {{"ls"},
         hl::TRAN_FILE_LIST,
         nullptr,
         [](kobtest::WireBuilder& r) {
             r.AddBytes(hl::FIELD_FOLDER_ENTRY,
                        FolderEntry("\x01\xFFxt", "tt\"\\", 1, "a\x1b[2J\xC3(\"\\b\t"));
         },
         "{\"type\":\"file\",\"name\":\"a\\u001b[2J\xEF\xBF\xBD(\\\"\\\\b\\t\",\"folder\":false,"
         "\"file_type\":\"\\u0001\xEF\xBF\xBDxt\",\"creator\":\"tt\\\"\\\\\",\"size\":1}\n",
         true},
        {{"stat", "Uploads/a.txt"},
         hl::TRAN_FILE_INFO,
         nullptr,
         [](kobtest::WireBuilder& r) {
             r.AddText(hl::FIELD_FILE_NAME, "a.txt")
                 .AddText(hl::FIELD_FILE_TYPE, "TEXT")
                 .AddText(hl::FIELD_FILE_CREATOR, "ttxt")
                 .AddInt32(hl::FIELD_FILE_SIZE, 12)
                 .AddBytes(hl::FIELD_CREATE_DATE, Date2001(10))
                 .AddText(hl::FIELD_FILE_COMMENT, "one\rtwo\x07");
         },
         "{\"type\":\"file_info\",\"name\":\"a.txt\",\"folder\":false,\"file_type\":\"TEXT\","
         "\"creator\":\"ttxt\",\"size\":12,\"created\":978307210,\"comment\":\"one\\ntwo\\u0007\","
         "\"text\":\"File name: a.txt\\nFile type: TEXT\\nCreator: ttxt\\nSize: 12\\n"
         "Created: Mon Jan  1 00:00:10 2001\\nModified: \\nComment:\\none\\ntwo\\u0007\\n\"}\n",
         true},
        {{"ls", "Uploads"},
         hl::TRAN_FILE_LIST,
         nullptr,
         nullptr,
         "",
         false,
         false,
         "You are not allowed to view this folder."},
        {{"stat", "Uploads/a.txt"},
         hl::TRAN_FILE_INFO,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Text(hl::FIELD_FILE_NAME), "a.txt");
             EXPECT_EQ(FieldData(f, hl::FIELD_FILE_PATH), PathData({"Uploads"}));
         },
         [](kobtest::WireBuilder& r) {
             r.AddText(hl::FIELD_FILE_NAME, "a.txt")
                 .AddText(hl::FIELD_FILE_TYPE, "TEXT")
                 .AddText(hl::FIELD_FILE_CREATOR, "ttxt")
                 .AddInt32(hl::FIELD_FILE_SIZE, 12)
                 .AddBytes(hl::FIELD_CREATE_DATE, Date2001(10))
                 .AddText(hl::FIELD_FILE_COMMENT, "notes");
         },
         "File name: a.txt\nFile type: TEXT\nCreator: ttxt\nSize: 12\n"
         "Created: Mon Jan  1 00:00:10 2001\nModified: \nComment:\nnotes\n"},
        {{"mkdir", "a/b/New"},
         hl::TRAN_MAKE_FOLDER,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Text(hl::FIELD_FILE_NAME), "New");
             EXPECT_EQ(FieldData(f, hl::FIELD_FILE_PATH), PathData({"a", "b"}));
         },
         nullptr,
         ""},
        {{"rm", "/old.txt"},
         hl::TRAN_FILE_DELETE,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Text(hl::FIELD_FILE_NAME), "old.txt");
             EXPECT_FALSE(f.Has(hl::FIELD_FILE_PATH));
         },
         nullptr,
         ""},
        {{"rm", "old.txt"},
         hl::TRAN_FILE_DELETE,
         nullptr,
         nullptr,
         "",
         false,
         false,
         "You are not allowed to delete files."},
        {{"mv", "a/x.txt", "b/c"},
         hl::TRAN_FILE_MOVE,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Text(hl::FIELD_FILE_NAME), "x.txt");
             EXPECT_EQ(FieldData(f, hl::FIELD_FILE_PATH), PathData({"a"}));
             EXPECT_EQ(FieldData(f, hl::FIELD_MOVE_DEST_PATH), PathData({"b", "c"}));
         },
         nullptr,
         ""},
        {{"news"},
         hl::TRAN_NEWS_GET_FILE,
         nullptr,
         [](kobtest::WireBuilder& r) { r.AddText(hl::FIELD_DATA, "First post\rSecond line"); },
         "First post\nSecond line\n"},
        {{"post", "hello\nworld"},
         hl::TRAN_NEWS_POST,
         [](const kobtest::WireFields& f) { EXPECT_EQ(f.Text(hl::FIELD_DATA), "hello\rworld"); },
         nullptr,
         ""},
        {{"bundles", "Board"},
         hl::TRAN_NEWS_DIR_LIST,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(FieldData(f, hl::FIELD_NEWS_PATH), PathData({"Board"}));
         },
         [](kobtest::WireBuilder& r) {
             r.AddBytes(hl::FIELD_NEWS_CATEGORY_NAME, NewsFolder(hl::kNewsBundle, 2, "Sub"));
             r.AddBytes(hl::FIELD_NEWS_CATEGORY_NAME, NewsFolder(hl::kNewsCategory, 12, "General"));
         },
         "bundle    Sub/\ncategory  General (12 articles)\n"},
        {{"articles", "Board/General"},
         hl::TRAN_NEWS_CATEGORY,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(FieldData(f, hl::FIELD_NEWS_PATH), PathData({"Board", "General"}));
         },
         [](kobtest::WireBuilder& r) { r.AddBytes(hl::FIELD_DATA, ArticleList()); },
         "    7      3  2001-01-01 00:00:10  Ada: Re: Hello\n"},
        {{"stat", "Uploads/a.txt"},
         hl::TRAN_FILE_INFO,
         nullptr,
         [](kobtest::WireBuilder& r) {
             r.AddText(hl::FIELD_FILE_NAME, "a.txt")
                 .AddInt32(hl::FIELD_FILE_SIZE, 12)
                 .AddBytes(hl::FIELD_CREATE_DATE, Date2001(10));
         },
         "File name: a.txt\nFile type: \nCreator: \nSize: 12\n"
         "Created: Mon Jan  1 05:30:10 2001\nModified: \nComment:\n",
         false,
         false,
         nullptr,
         "XST-05:30"},
        // Times are shown in the user's zone, a half-hour one east of UTC here, and a day
        // earlier west of it.
        {{"articles", "Board/General"},
         hl::TRAN_NEWS_CATEGORY,
         nullptr,
         [](kobtest::WireBuilder& r) { r.AddBytes(hl::FIELD_DATA, ArticleList()); },
         "    7      3  2001-01-01 05:30:10  Ada: Re: Hello\n",
         false,
         false,
         nullptr,
         "XST-05:30"},
        {{"articles", "Board/General"},
         hl::TRAN_NEWS_CATEGORY,
         nullptr,
         [](kobtest::WireBuilder& r) { r.AddBytes(hl::FIELD_DATA, ArticleList()); },
         "    7      3  2000-12-31 19:00:10  Ada: Re: Hello\n",
         false,
         false,
         nullptr,
         "YST05"},
        // Article ids are unsigned 32-bit numbers on the wire: the largest is no -1.
        {{"articles", "Board/General"},
         hl::TRAN_NEWS_CATEGORY,
         nullptr,
         [](kobtest::WireBuilder& r) { r.AddBytes(hl::FIELD_DATA, ArticleList(0xFFFFFFFF)); },
         "    7 4294967295  2001-01-01 00:00:10  Ada: Re: Hello\n"},
        {{"articles", "Board/General"},
         hl::TRAN_NEWS_CATEGORY,
         nullptr,
         [](kobtest::WireBuilder& r) { r.AddBytes(hl::FIELD_DATA, ArticleList(0xFFFFFFFF)); },
         "{\"type\":\"article\",\"id\":7,\"parent\":4294967295,\"time\":978307210,"
         "\"sender\":\"Ada\",\"subject\":\"Re: Hello\"}\n",
         true},
        {{"article", "Board/General", "7"},
         hl::TRAN_NEWS_GET_ARTICLE,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Integer(hl::FIELD_ARTICLE_ID), 7u);
             EXPECT_EQ(f.Text(hl::FIELD_ARTICLE_FLAVOR), "text/plain");
         },
         [](kobtest::WireBuilder& r) {
             r.AddText(hl::FIELD_ARTICLE_TITLE, "Re: Hello")
                 .AddText(hl::FIELD_ARTICLE_POSTER, "Ada")
                 .AddBytes(hl::FIELD_ARTICLE_DATE, Date2001(10))
                 .AddText(hl::FIELD_ARTICLE_DATA, "Hi.\rBye.");
         },
         "Subject: Re: Hello\nFrom: Ada\nDate: Mon Jan  1 00:00:10 2001\n\nHi.\nBye.\n"},
        {{"article-post", "Board/General", "Re: Hello", "Me\ntoo", "7"},
         hl::TRAN_NEWS_POST_THREAD,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(FieldData(f, hl::FIELD_NEWS_PATH), PathData({"Board", "General"}));
             EXPECT_EQ(f.Integer(hl::FIELD_ARTICLE_ID), 7u);
             EXPECT_EQ(f.Text(hl::FIELD_ARTICLE_TITLE), "Re: Hello");
             EXPECT_EQ(f.Text(hl::FIELD_ARTICLE_DATA), "Me\rtoo");
         },
         nullptr,
         ""},
        {{"article-rm", "Board/General", "7"},
         hl::TRAN_NEWS_DELETE_THREAD,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Integer(hl::FIELD_ARTICLE_ID), 7u);
             EXPECT_EQ(FieldData(f, hl::FIELD_NEWS_PATH), PathData({"Board", "General"}));
         },
         nullptr,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args;
        if (c.json) args.push_back("--json");
        if (c.encoding) args.insert(args.end(), {"--encoding", c.encoding});
        args.push_back(Address());
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto process = Run(args, {{"TZ", c.tz}});
        FakeHotlineConnection::LoginScript script;
        script.kobaltrineMode = c.extended;
        auto client = LogIn(script);
        ASSERT_TRUE(client);
        auto request = client->ReadTransactionOfType(c.type);
        ASSERT_TRUE(request);
        if (c.check) c.check(request->Fields());
        if (c.refusal) {
            ASSERT_TRUE(
                client->Send(F::Reply(request->Id(), 1).AddText(hl::FIELD_ERROR_TEXT, c.refusal)));
        } else if (c.answer) {
            auto reply = F::Reply(request->Id());
            c.answer(reply);
            ASSERT_TRUE(client->Send(reply));
        }
        // A command without an answer to show waits for its own empty reply.
        if (!c.answer && !c.refusal) {
            ASSERT_TRUE(client->Send(F::Reply(request->Id())));
        }
        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        if (c.refusal) {
            EXPECT_EQ(outcome.status, 6);
            EXPECT_EQ(outcome.err, std::string("kobaltrine-cli: ") + c.refusal + "\n");
        } else {
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(outcome.err, "");
        }
        EXPECT_EQ(outcome.out, c.out);
    }
}

TEST_F(CliRunTest, ChatCreateSaysEachInputLineInTheRoomAndLeavesAtTheEnd)
{
    FakeHotlineConnection::LoginScript script;
    script.users = {F::UserEntry(12, 128, 0, "Ada")};
    auto process = Make({Address(), "chat-create", "12"});
    // What the user types; its end ends the command.
    {
        std::ofstream input(process->InputFile(), std::ios::binary);
        input << "hello\nsecond line\n";
    }
    ASSERT_TRUE(process->Start());
    auto client = LogIn(script);
    ASSERT_TRUE(client);

    auto create = client->ReadTransactionOfType(hl::TRAN_CHAT_CREATE);
    ASSERT_TRUE(create);
    EXPECT_EQ(create->Fields().Integer(hl::FIELD_USER_ID), 12u);
    // The reply makes the creator a member: no join follows it.
    ASSERT_TRUE(client->Send(F::Reply(create->Id())
                                 .AddInt16(hl::FIELD_USER_ID, 20)
                                 .AddInt16(hl::FIELD_ICON, 128)
                                 .AddInt16(hl::FIELD_USER_FLAGS, 0)
                                 .AddText(hl::FIELD_NICK, "Me")
                                 .AddInt32(hl::FIELD_CHAT_REF, 0x2A)));
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_CHAT_USER_CHANGE)
                                 .AddInt32(hl::FIELD_CHAT_REF, 0x2A)
                                 .AddInt16(hl::FIELD_USER_ID, 12)
                                 .AddInt16(hl::FIELD_ICON, 128)
                                 .AddInt16(hl::FIELD_USER_FLAGS, 0)
                                 .AddText(hl::FIELD_NICK, "Ada")));
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_CHAT_TOPIC_CHANGED)
                                 .AddInt32(hl::FIELD_CHAT_REF, 0x2A)
                                 .AddText(hl::FIELD_CHAT_TOPIC, "Plans")));
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddText(hl::FIELD_DATA, "\r Ada:  hi")
                                 .AddInt32(hl::FIELD_CHAT_REF, 0x2A)));
    // Every request up to the leave: the lines typed, and never a join.
    std::vector<std::string> said;
    std::optional<FakeHotlineConnection::Transaction> leave;
    while (!leave) {
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        ASSERT_NE(request->Type(), hl::TRAN_CHAT_JOIN) << "the creator is a member already";
        if (request->Type() == hl::TRAN_CHAT_LEAVE) {
            leave = request;
            continue;
        }
        if (request->Type() != hl::TRAN_CHAT_SEND) {
            client->DropOrFail(*request, "a chat line or the leave");
            continue;
        }
        said.push_back(request->Fields().Text(hl::FIELD_DATA));
        EXPECT_EQ(request->Fields().Integer(hl::FIELD_CHAT_REF), 0x2Au);
    }
    EXPECT_EQ(said, (std::vector<std::string>{"hello", "second line"}));
    EXPECT_EQ(leave->Fields().Integer(hl::FIELD_CHAT_REF), 0x2Au);
    // Servers never answer a leave: the client goes once it is written.

    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The chat line may come before or after the input was read; only its place among the
    // server's events is fixed.
    EXPECT_EQ(outcome.out,
              "Joined private chat 42\n"
              "[chat 42] member: Me [20]\n"
              "[chat 42] Ada [12] is here\n"
              "[chat 42] topic: Plans\n"
              "[chat 42]  Ada:  hi\n");
}

TEST_F(CliRunTest, ARefusedChatCreateIsAFailure)
{
    auto process = Run({Address(), "chat-create", "12"});
    auto client = LogIn();
    ASSERT_TRUE(client);
    auto create = client->ReadTransactionOfType(hl::TRAN_CHAT_CREATE);
    ASSERT_TRUE(create);
    ASSERT_TRUE(client->Send(
        F::Reply(create->Id(), 1)
            .AddText(hl::FIELD_ERROR_TEXT, "You are not allowed to request private chat.")));
    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 6);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "kobaltrine-cli: You are not allowed to request private chat.\n");
}

}  // namespace

namespace {

TEST_F(CliRunTest, Socks5CarriesTheConnectionWithTheUserAndThePasswordOfTheEnvironment)
{
    struct Case {
        const char* password;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"pw", 0, ""},
        {"wrong", 3, "kobaltrine-cli: Firewall authentication FAILED.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        test::FakeSocks5Proxy::Behaviour behaviour;
        behaviour.user = "fw";
        behaviour.password = "pw";
        test::FakeSocks5Proxy proxy(behaviour, FakeHotlineServer::kAddress, server.Port());
        ASSERT_TRUE(proxy.Start());
        auto process = Run({"--socks5", "127.0.0.1:" + std::to_string(proxy.Port()), "--socks-user",
                            "fw", Address(), "users"},
                           {{"KOBALTRINE_SOCKS_PASSWORD", c.password}});
        if (c.status == 0) {
            auto client = LogIn();
            ASSERT_TRUE(client);
        }
        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, c.err);
        ASSERT_TRUE(proxy.WaitForConnections(1, 5s));
        // Version 1, the user name and the password, each with its length.
        const std::string auth =
            std::string("\x01\x02", 2) + "fw" + char(std::strlen(c.password)) + c.password;
        EXPECT_EQ(proxy.Records()[0].auth, hl::Bytes(auth.begin(), auth.end()));
        if (c.status != 0) {
            EXPECT_FALSE(server.Accept(100ms)) << "the server was reached around the firewall";
        }
    }
}

}  // namespace
