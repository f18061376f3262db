// Flat and threaded news: requests byte for byte, the folder and article lists (also when
// their counts lie), single articles with their dates, flat news and its notifications.

#include "RequestTable.h"

#include <string>

namespace {

hl::Bytes Bundle(uint16_t count, std::string_view name, uint8_t claimed)
{
    hl::Bytes e;
    hl::PutU16(e, hl::kNewsBundle);
    hl::PutU16(e, count);
    e.push_back(claimed);
    hl::PutBytes(e, name);
    return e;
}

hl::Bytes Category(uint16_t count, std::string_view name)
{
    hl::Bytes e;
    hl::PutU16(e, hl::kNewsCategory);
    hl::PutU16(e, count);
    e.insert(e.end(), 16 + 4 + 4, 0x11);  // GUID and serial numbers
    e.push_back(uint8_t(name.size()));
    hl::PutBytes(e, name);
    return e;
}

hl::Bytes Article(uint32_t id, uint16_t year, uint32_t seconds, uint32_t parent,
                  std::string_view title, std::string_view poster)
{
    hl::Bytes r;
    hl::PutU32(r, id);
    hl::PutU16(r, year);
    hl::PutU16(r, 0);
    hl::PutU32(r, seconds);
    hl::PutU32(r, parent);
    hl::PutU32(r, 0);  // flags
    hl::PutU16(r, 1);  // one flavor
    r.push_back(uint8_t(title.size()));
    hl::PutBytes(r, title);
    r.push_back(uint8_t(poster.size()));
    hl::PutBytes(r, poster);
    r.push_back(10);
    hl::PutBytes(r, std::string_view("text/plain"));
    hl::PutU16(r, 42);  // article size
    return r;
}

hl::Bytes ArticleList(uint32_t announced, std::initializer_list<hl::Bytes> records)
{
    hl::Bytes list;
    hl::PutU32(list, 0);
    hl::PutU32(list, announced);
    list.push_back(0);  // name
    list.push_back(0);  // description
    for (const hl::Bytes& r : records) hl::PutBytes(list, r);
    return list;
}

// A reply whose header claims another field count than the fields it carries.
hl::Bytes WithFieldCount(hl::Bytes transaction, uint16_t count)
{
    transaction[20] = uint8_t(count >> 8);
    transaction[21] = uint8_t(count);
    return transaction;
}

TEST_F(EngineTest, NewsCommandsBecomeTheirExactRequests)
{
    LogIn();
    ExpectRequests(
        h, *client,
        {
            {"flat news", kit::Message(H_NEWS_FILE_REQUEST),
             Hex("00000065 00000000 00000000 00000002 00000002 0000")},
            {"flat news post",
             Command(H_POST_NEWS, [](kit::Message& m) { m.AddString("text", "hello"); }),
             Hex("00000067 00000000 00000000 0000000B 0000000B 0001 0065 0005 68656C6C6F")},
            {"the top folder: no field",
             Command(H_NEWS_DIR_REQUEST, [](kit::Message& m) { m.AddString("path", "/"); }),
             Hex("00000172 00000000 00000000 00000002 00000002 0000")},
            {"folder Board/Sub",
             Command(H_NEWS_DIR_REQUEST,
                     [](kit::Message& m) {
                         m.AddString("path", "Board/Sub");
                         m.AddInt32("index", 3);
                     }),
             Hex("00000172 00000000 00000000 00000016 00000016 0001"
                 "0145 0010 0002 0000 05 426F617264 0000 03 537562")},
            {"articles of no category",
             Command(H_NEWS_CATEGORY_REQUEST, [](kit::Message& m) { m.AddString("path", ""); }),
             Hex("00000173 00000000 00000000 00000002 00000002 0000")},
            {"article 7 of Board",
             Command(H_NEWS_ARTICLE_REQUEST,
                     [](kit::Message& m) {
                         m.AddString("category", "Board");
                         m.AddInt16("thread", 7);
                     }),
             Hex("00000190 00000000 00000000 00000024 00000024 0003"
                 "0145 000A 0001 0000 05 426F617264 0146 0002 0007"
                 "0147 000A 746578742F706C61696E")},
            {"a new thread: reply id and flags 0",
             Command(H_POST_THREAD,
                     [](kit::Message& m) {
                         m.AddString("category", "Board");
                         m.AddString("subject", "Hi");
                         m.AddString("message", "Yo");
                         m.AddInt16("reply_thread", 0);
                         m.AddInt16("parent_thread", 0);
                     }),
             Hex("0000019A 00000000 00000000 00000036 00000036 0006"
                 "0145 000A 0001 0000 05 426F617264 0146 0002 0000 0148 0002 4869"
                 "014E 0002 0000 0147 000A 746578742F706C61696E 014D 0002 596F")},
            {"a reply to article 7 in the thread of 3: flags stay 0",
             Command(H_POST_THREAD,
                     [](kit::Message& m) {
                         m.AddString("category", "Board");
                         m.AddString("subject", "Hi");
                         m.AddString("message", "Yo");
                         m.AddInt16("reply_thread", 7);
                         m.AddInt16("parent_thread", 3);
                     }),
             Hex("0000019A 00000000 00000000 00000036 00000036 0006"
                 "0145 000A 0001 0000 05 426F617264 0146 0002 0007 0148 0002 4869"
                 "014E 0002 0000 0147 000A 746578742F706C61696E 014D 0002 596F")},
            {"category Misc at the top",
             Command(H_NEWS_CREATE_CATEGORY,
                     [](kit::Message& m) {
                         m.AddString("path", "");
                         m.AddString("text", "Misc");
                     }),
             Hex("0000017E 00000000 00000000 0000000A 0000000A 0001 0142 0004 4D697363")},
            {"category Misc under Board",
             Command(H_NEWS_CREATE_CATEGORY,
                     [](kit::Message& m) {
                         m.AddString("path", "Board");
                         m.AddString("text", "Misc");
                     }),
             Hex("0000017E 00000000 00000000 00000018 00000018 0002 0142 0004 4D697363"
                 "0145 000A 0001 0000 05 426F617264")},
            {"news folder at the top",
             Command(H_NEWS_CREATE_FOLDER,
                     [](kit::Message& m) {
                         m.AddString("path", "");
                         m.AddString("text", "Fold");
                     }),
             Hex("0000017D 00000000 00000000 0000000A 0000000A 0001 00C9 0004 466F6C64")},
            {"delete article 7 of Board/General",
             Command(H_NEWS_DELETE_THREAD,
                     [](kit::Message& m) {
                         m.AddString("path", "Board/General");
                         m.AddInt16("thread", 7);
                     }),
             Hex("0000019B 00000000 00000000 00000020 00000020 0002 0146 0002 0007"
                 "0145 0014 0002 0000 05 426F617264 0000 07 47656E6572616C")},
            {"delete the category Board",
             Command(H_NEWS_DELETE_CATEGORY, [](kit::Message& m) { m.AddString("path", "Board"); }),
             Hex("0000017C 00000000 00000000 00000010 00000010 0001"
                 "0145 000A 0001 0000 05 426F617264")},
            {"a path level longer than 255 bytes is refused",
             Command(H_NEWS_CATEGORY_REQUEST,
                     [](kit::Message& m) { m.AddString("path", std::string(256, 'a')); }),
             {}},
        });
    ExpectAlert("Error", "The news path is too long to send.");
}

TEST_F(EngineTest, NewsCreateRequestsShowAPassingRow)
{
    struct Case {
        uint32_t what;
        const char* path;
        std::string label;
        std::vector<int32_t> updates;
    };
    const Case cases[] = {
        {H_NEWS_CREATE_FOLDER, "Board", "Creating news folder ...", {2, 5, 9}},
        {H_NEWS_CREATE_FOLDER, "", "Creating news folder ...", {}},
        {H_NEWS_CREATE_CATEGORY, "Board", "Creating news category ...", {2, 4, 6, 8}},
        {H_NEWS_CREATE_CATEGORY, "", "Creating news category ...", {}},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label + " in \"" + c.path + "\"");
        ASSERT_TRUE(h.Post(Command(c.what, [&c](kit::Message& m) {
            m.AddString("path", c.path);
            m.AddString("text", "New");
        })));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        const auto row = TaskMessages(h.Tasks(), request->Id(), c.updates.size() + 2);
        ASSERT_EQ(row.size(), c.updates.size() + 2);
        EXPECT_EQ(row.front().what, MSG_TASK_ADD);
        EXPECT_EQ(testing_support::BodyOf<hl::TaskAdd>(row.front()).label, c.label);
        for (size_t i = 0; i < c.updates.size(); ++i) {
            EXPECT_EQ(testing_support::BodyOf<hl::TaskUpdate>(row[1 + i]).value, c.updates[i]);
        }
        EXPECT_EQ(row.back().what, MSG_TASK_REMOVE);
    }
}

TEST_F(EngineTest, FolderListsTakeNoMoreThanTheyHold)
{
    struct Case {
        const char* name;
        std::vector<hl::Bytes> fields;
        std::optional<uint16_t> claimedCount;  // the header's field count when it lies
        std::vector<std::string> names;
        std::vector<int16_t> types, posted;
    };
    hl::Bytes shortCategory = Category(0, "");
    shortCategory.pop_back();  // ends before its name's length byte
    const Case cases[] = {
        {"a bundle and a category, names by their length bytes",
         {Bundle(4, "Games", 5), Category(12, "General")},
         std::nullopt,
         {"Games", "General"},
         {2, 3},
         {4, 12}},
        {"a name claiming more than its field, and an entry too short to name anything",
         {Bundle(1, "Abc", 200), Hex("0003 0001"), shortCategory},
         std::nullopt,
         {"Abc"},
         {2},
         {1}},
        {"a count of 60,000 over two fields",
         {Bundle(1, "A", 1), Bundle(2, "B", 1)},
         60000,
         {"A", "B"},
         {2, 2},
         {1, 2}},
        {"a count of 1 over two fields",
         {Bundle(1, "A", 1), Bundle(2, "B", 1)},
         1,
         {"A"},
         {2},
         {1}},
        {"no fields", {}, std::nullopt, {}, {}, {}},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(h.Post(Command(H_NEWS_DIR_REQUEST, [](kit::Message& m) {
            m.AddString("path", "Board");
            m.AddInt32("index", 9);
        })));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        auto reply = FakeHotlineConnection::Reply(request->Id());
        for (const hl::Bytes& field : c.fields) reply.AddBytes(hl::FIELD_NEWS_PATH, field);
        auto bytes = reply.Build();
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(
            client->Send(c.claimedCount ? WithFieldCount(*bytes, *c.claimedCount) : *bytes));
        auto folder = h.App().Next(H_NEWS_FOLDER_RECEIVED);
        ASSERT_TRUE(folder);
        ASSERT_EQ(folder->CountValues("name"), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(folder->GetString("name", "", i), c.names[i]);
            EXPECT_EQ(folder->GetInt16("type", 0, i), c.types[i]);
            EXPECT_EQ(folder->GetInt16("posted", 0, i), c.posted[i]);
            EXPECT_EQ(folder->GetInt32("index", 0, i), 9);
        }
    }
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

TEST_F(EngineTest, ArticleListsOfAThreadAndListsThatLie)
{
    struct Case {
        const char* name;
        const char* path;
        hl::Bytes list;
        std::vector<std::string> subjects;
    };
    const hl::Bytes first = Article(65543, 2000, 0, 0, "First", "Ann");
    const hl::Bytes reply = Article(8, 1904, 2082844800, 65543, "Re: First", "Bob");
    const hl::Bytes cut(reply.begin(), reply.end() - 3);
    const Case cases[] = {
        {"a thread of two",
         "Board/General",
         ArticleList(2, {first, reply}),
         {"First", "Re: First"}},
        {"a count of three over two records",
         "Board",
         ArticleList(3, {first, reply}),
         {"First", "Re: First"}},
        {"a count of a million and a record cut short",
         "Board",
         ArticleList(1000000, {first, cut}),
         {"First"}},
        {"a list cut inside its head", "", hl::Bytes{0, 0, 0, 0, 0, 0, 0, 9}, {}},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(h.Post(Command(H_NEWS_CATEGORY_REQUEST,
                                   [&c](kit::Message& m) { m.AddString("path", c.path); })));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        ASSERT_TRUE(client->Send(
            FakeHotlineConnection::Reply(request->Id()).AddBytes(hl::FIELD_DATA, c.list)));
        auto articles = h.App().Next(H_NEWS_CATEGORY_RECEIVED);
        ASSERT_TRUE(articles);
        EXPECT_EQ(articles->GetString("category", "?"), c.path);
        ASSERT_EQ(articles->CountValues("subject"), c.subjects.size());
        for (size_t i = 0; i < c.subjects.size(); ++i) {
            EXPECT_EQ(articles->GetString("subject", "", i), c.subjects[i]);
        }
        if (c.subjects.size() < 2) continue;
        // The reply hangs under the first article, known by the low 16 bits of its id.
        EXPECT_EQ(articles->GetString("sender", "", 0), "Ann");
        EXPECT_EQ(articles->GetString("sender", "", 1), "Bob");
        EXPECT_EQ(articles->GetInt16("index", 0, 0), 7);
        EXPECT_EQ(articles->GetInt16("index", 0, 1), 8);
        EXPECT_EQ(articles->GetInt32("parent_id", -1, 0), 0);
        EXPECT_EQ(articles->GetInt32("parent_id", -1, 1), 65543);
        EXPECT_EQ(articles->GetInt32("time", -1, 0), 946684800);
        EXPECT_EQ(articles->GetInt32("time", -1, 1), 0);
    }
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

TEST_F(EngineTest, ArticleRepliesWithAndWithoutTheirFields)
{
    const ScopedTimeZone utc("UTC0");
    struct Case {
        const char* name;
        kobtest::WireBuilder reply;
        std::string subject, sender, date, content;
    };
    const auto reply = [] { return FakeHotlineConnection::Reply(0); };
    std::vector<Case> cases;
    cases.push_back({"every field; the later title wins",
                     reply()
                         .AddText(hl::FIELD_ARTICLE_TITLE, "Old")
                         .AddText(hl::FIELD_ARTICLE_POSTER, "Ann")
                         .AddBytes(hl::FIELD_ARTICLE_DATE, Hex("07D1 0000 00000005"))
                         .AddText(hl::FIELD_ARTICLE_FLAVOR, "text/plain")
                         .AddText(hl::FIELD_ARTICLE_DATA, "Body\rline")
                         .AddText(hl::FIELD_ARTICLE_TITLE, "Subject"),
                     "Subject", "Ann", "Mon Jan  1 00:00:05 2001\n", "Body\rline"});
    cases.push_back({"1970", reply().AddBytes(hl::FIELD_ARTICLE_DATE, Hex("07B2 0000 00000005")),
                     "", "", "Thu Jan  1 00:00:05 1970\n", ""});
    cases.push_back({"a later date of year 0 replaces an earlier one",
                     reply()
                         .AddBytes(hl::FIELD_ARTICLE_DATE, Hex("07B2 0000 00000005"))
                         .AddBytes(hl::FIELD_ARTICLE_DATE, Hex("0000 0000 00000005")),
                     "", "", "", ""});
    cases.push_back({"a date field too short",
                     reply().AddBytes(hl::FIELD_ARTICLE_DATE, Hex("07D1 0000 0000")), "", "", "",
                     ""});
    cases.push_back({"no fields", reply(), "", "", "", ""});
    LogIn();
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(h.Post(Command(H_NEWS_ARTICLE_REQUEST, [](kit::Message& m) {
            m.AddString("category", "Board");
            m.AddInt16("thread", 7);
        })));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        auto bytes = c.reply.Build();
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(client->Send(WithId(*bytes, request->Id())));
        auto article = h.App().Next(H_NEWS_ARTICLE_RECEIVED);
        ASSERT_TRUE(article);
        EXPECT_EQ(article->GetString("subject", "?"), c.subject);
        EXPECT_EQ(article->GetString("sender", "?"), c.sender);
        EXPECT_EQ(article->GetString("date", "?"), c.date);
        EXPECT_EQ(article->GetString("content", "?"), c.content);
        EXPECT_EQ(article->GetString("category", "?"), "Board") << "what was asked for";
        EXPECT_EQ(article->GetInt16("thread"), 7);
    }
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

TEST_F(EngineTest, FlatNewsAndNewPosts)
{
    LogIn();
    struct Case {
        const char* name;
        kobtest::WireBuilder reply;
        std::string news;
    };
    const Case cases[] = {
        {"the text as it came",
         FakeHotlineConnection::Reply(0).AddText(hl::FIELD_DATA, "Old\rnews"), "Old\rnews"},
        {"a first field other than 101",
         FakeHotlineConnection::Reply(0).AddText(hl::FIELD_NICK, "x").AddText(hl::FIELD_DATA, "y"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(h.Post(kit::Message(H_NEWS_FILE_REQUEST)));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        auto bytes = c.reply.Build();
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(client->Send(WithId(*bytes, request->Id())));
        auto news = h.App().Next(H_NEWS_FILE_RECEIVED);
        ASSERT_TRUE(news);
        EXPECT_EQ(news->GetString("news", "?"), c.news);
    }

    const size_t start = h.App().Codes().size();
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Unsolicited(hl::TRAN_NEWS_POSTED).AddText(hl::FIELD_DATA, "Post")));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_NEWS_POSTED)));
    for (const char* text : {"Post", ""}) {
        auto posted = h.Main().Next(H_NEWS_POSTED);
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->GetString("text", "?"), text);
    }
    Sentinel();
    EXPECT_EQ(AppCodesSince(start),
              (std::vector<uint32_t>{SOUND_NEWS_POSTED, SOUND_NEWS_POSTED, H_CHAT_RECEIVED}));
    EXPECT_EQ(h.App().Count(H_NEWS_POSTED), 0u) << "posts go to the main window only";
}

TEST_F(EngineTest, RefusedNewsRequestsAlertAndLeaveNothingBehind)
{
    LogIn();
    const std::pair<kit::Message, TaskType> commands[] = {
        {Command(H_NEWS_DIR_REQUEST, [](kit::Message& m) { m.AddString("path", "Board"); }),
         TASK_NEWS_FOLDER},
        {Command(H_NEWS_CATEGORY_REQUEST, [](kit::Message& m) { m.AddString("path", "Board"); }),
         TASK_NEWS_CATEGORY},
        {Command(H_NEWS_ARTICLE_REQUEST,
                 [](kit::Message& m) {
                     m.AddString("category", "Board");
                     m.AddInt16("thread", 1);
                 }),
         TASK_NEWS_ARTICLE},
        {kit::Message(H_NEWS_FILE_REQUEST), TASK_NEWS_FILE},
    };
    for (const auto& [command, type] : commands) {
        ASSERT_TRUE(h.Post(command));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id(), 1)
                                     .AddText(hl::FIELD_ERROR_TEXT, "You cannot read news.")));
        ExpectAlert("Error", "You cannot read news.");
        // The waiting window hears of it too, so it can stop its busy indicator.
        auto failed = h.App().Next(MSG_NEWS_REQUEST_FAILED);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->GetInt32("task_type"), int32_t(type));
        EXPECT_EQ(failed->GetString("text"), "You cannot read news.");
    }
    Sentinel();
    for (uint32_t what : {H_NEWS_FOLDER_RECEIVED, H_NEWS_CATEGORY_RECEIVED, H_NEWS_ARTICLE_RECEIVED,
                          H_NEWS_FILE_RECEIVED}) {
        EXPECT_EQ(h.App().Count(what), 0u);
    }
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

TEST_F(EngineTest, UnansweredRequestsAreForgottenAtTheNextConnect)
{
    LogIn();
    const kit::Message commands[] = {
        Command(H_NEWS_DIR_REQUEST, [](kit::Message& m) { m.AddString("path", "Board"); }),
        Command(H_NEWS_CATEGORY_REQUEST, [](kit::Message& m) { m.AddString("path", "Board"); }),
        Command(H_PRVCHAT_JOIN, [](kit::Message& m) { m.AddInt32("pcref", 5); }),
        kit::Message::Of(MSG_FILE_GET, hl::FileGet{testing_support::WirePathOf("a"), {}, 0, false}),
        kit::Message::Of(H_FILE_LIST_REQUEST,
                         hl::FileListRequest{testing_support::WirePathOf("a"), 0}),
    };
    for (const kit::Message& command : commands) {
        ASSERT_TRUE(h.Post(command));
        ASSERT_TRUE(client->ReadTransaction());
    }
    EXPECT_EQ(h.Engine().PendingEntryCount(), std::size(commands));
    LogIn();  // ids start at 1 again
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

}  // namespace
