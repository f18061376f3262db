// Flat and threaded news: requests byte for byte, the folder and article lists (also when
// their counts lie), single articles with their dates, flat news and its notifications.

#include "RequestTable.h"
#include "engine/NewsMessages.h"
#include "engine/PathField.h"
#include "engine/PrivateChatMessages.h"

#include <string>

namespace {

// A news path of typed names, "Board/Sub" style.
hl::NewsPath Path(std::string_view path)
{
    hl::NewsPath levels;
    for (std::string_view level : hl::SplitPath(path, '/'))
        levels.push_back(hl::WireName::Typed(std::string(level)));
    return levels;
}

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
            {"flat news post", kit::Message::Of(H_POST_NEWS, hl::NewsPost{"hello"}),
             Hex("00000067 00000000 00000000 0000000B 0000000B 0001 0065 0005 68656C6C6F")},
            {"the top folder: no field",
             kit::Message::Of(H_NEWS_DIR_REQUEST, hl::NewsFolderRequest{}),
             Hex("00000172 00000000 00000000 00000002 00000002 0000")},
            {"folder Board/Sub",
             kit::Message::Of(H_NEWS_DIR_REQUEST, hl::NewsFolderRequest{Path("Board/Sub"), 3}),
             Hex("00000172 00000000 00000000 00000016 00000016 0001"
                 "0145 0010 0002 0000 05 426F617264 0000 03 537562")},
            {"articles of no category",
             kit::Message::Of(H_NEWS_CATEGORY_REQUEST, hl::NewsCategoryRequest{}),
             Hex("00000173 00000000 00000000 00000002 00000002 0000")},
            {"article 7 of Board",
             kit::Message::Of(H_NEWS_ARTICLE_REQUEST, hl::NewsArticleRequest{Path("Board"), 7}),
             Hex("00000190 00000000 00000000 00000024 00000024 0003"
                 "0145 000A 0001 0000 05 426F617264 0146 0002 0007"
                 "0147 000A 746578742F706C61696E")},
            {"a new thread: reply id and flags 0",
             kit::Message::Of(H_POST_THREAD, hl::NewsArticlePost{Path("Board"), 0, "Hi", "Yo"}),
             Hex("0000019A 00000000 00000000 00000036 00000036 0006"
                 "0145 000A 0001 0000 05 426F617264 0146 0002 0000 0148 0002 4869"
                 "014E 0002 0000 0147 000A 746578742F706C61696E 014D 0002 596F")},
            {"a reply to article 7: flags stay 0",
             kit::Message::Of(H_POST_THREAD, hl::NewsArticlePost{Path("Board"), 7, "Hi", "Yo"}),
             Hex("0000019A 00000000 00000000 00000036 00000036 0006"
                 "0145 000A 0001 0000 05 426F617264 0146 0002 0007 0148 0002 4869"
                 "014E 0002 0000 0147 000A 746578742F706C61696E 014D 0002 596F")},
            {"category Misc at the top",
             kit::Message::Of(H_NEWS_CREATE_CATEGORY, hl::NewsCreate{{}, "Misc"}),
             Hex("0000017E 00000000 00000000 0000000A 0000000A 0001 0142 0004 4D697363")},
            {"category Misc under Board",
             kit::Message::Of(H_NEWS_CREATE_CATEGORY, hl::NewsCreate{Path("Board"), "Misc"}),
             Hex("0000017E 00000000 00000000 00000018 00000018 0002 0142 0004 4D697363"
                 "0145 000A 0001 0000 05 426F617264")},
            {"news folder at the top",
             kit::Message::Of(H_NEWS_CREATE_FOLDER, hl::NewsCreate{{}, "Fold"}),
             Hex("0000017D 00000000 00000000 0000000A 0000000A 0001 00C9 0004 466F6C64")},
            {"delete article 7 of Board/General",
             kit::Message::Of(H_NEWS_DELETE_THREAD,
                              hl::NewsArticleDelete{Path("Board/General"), 7}),
             Hex("0000019B 00000000 00000000 00000020 00000020 0002 0146 0002 0007"
                 "0145 0014 0002 0000 05 426F617264 0000 07 47656E6572616C")},
            {"delete the category Board",
             kit::Message::Of(H_NEWS_DELETE_CATEGORY, hl::NewsCategoryDelete{Path("Board")}),
             Hex("0000017C 00000000 00000000 00000010 00000010 0001"
                 "0145 000A 0001 0000 05 426F617264")},
            {"a path level longer than 255 bytes is refused",
             kit::Message::Of(H_NEWS_CATEGORY_REQUEST,
                              hl::NewsCategoryRequest{Path(std::string(256, 'a'))}),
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
        ASSERT_TRUE(h.Post(kit::Message::Of(c.what, hl::NewsCreate{Path(c.path), "New"})));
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
        std::vector<hl::NewsFolderItem> entries;
    };
    const auto bundle = [](const char* name, uint16_t count) {
        return hl::NewsFolderItem{{name, name}, hl::NewsFolderItem::kBundle, count};
    };
    hl::Bytes shortCategory = Category(0, "");
    shortCategory.pop_back();  // ends before its name's length byte
    const Case cases[] = {
        {"a bundle and a category, names by their length bytes",
         {Bundle(4, "Games", 5), Category(12, "General")},
         std::nullopt,
         {bundle("Games", 4),
          hl::NewsFolderItem{{"General", "General"}, hl::NewsFolderItem::kCategory, 12}}},
        {"a name claiming more than its field, and an entry too short to name anything",
         {Bundle(1, "Abc", 200), Hex("0003 0001"), shortCategory},
         std::nullopt,
         {bundle("Abc", 1)}},
        {"a count of 60,000 over two fields",
         {Bundle(1, "A", 1), Bundle(2, "B", 1)},
         60000,
         {bundle("A", 1), bundle("B", 2)}},
        {"a count of 1 over two fields",
         {Bundle(1, "A", 1), Bundle(2, "B", 1)},
         1,
         {bundle("A", 1)}},
        {"no fields", {}, std::nullopt, {}},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            h.Post(kit::Message::Of(H_NEWS_DIR_REQUEST, hl::NewsFolderRequest{Path("Board"), 9})));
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
        const auto* body = folder->Body<hl::NewsFolder>();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->entries, c.entries);
        EXPECT_EQ(body->index, 9);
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
        ASSERT_TRUE(h.Post(
            kit::Message::Of(H_NEWS_CATEGORY_REQUEST, hl::NewsCategoryRequest{Path(c.path)})));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        ASSERT_TRUE(client->Send(
            FakeHotlineConnection::Reply(request->Id()).AddBytes(hl::FIELD_DATA, c.list)));
        auto articles = h.App().Next(H_NEWS_CATEGORY_RECEIVED);
        ASSERT_TRUE(articles);
        const auto* list = articles->Body<hl::NewsArticleList>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->category, Path(c.path));
        std::vector<std::string> subjects;
        for (const hl::NewsArticleEntry& article : list->articles)
            subjects.push_back(article.subject);
        EXPECT_EQ(subjects, c.subjects);
        if (c.subjects.size() < 2) continue;
        // The reply hangs under the first article, known by the low 16 bits of its id.
        EXPECT_EQ(list->articles[0], (hl::NewsArticleEntry{"First", "Ann", 946684800, 0, 7}));
        EXPECT_EQ(list->articles[1], (hl::NewsArticleEntry{"Re: First", "Bob", 0, 65543, 8}));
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
                     "Subject", "Ann", "Mon Jan  1 00:00:05 2001\n", "Body\nline"});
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
        ASSERT_TRUE(h.Post(
            kit::Message::Of(H_NEWS_ARTICLE_REQUEST, hl::NewsArticleRequest{Path("Board"), 7})));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        auto bytes = c.reply.Build();
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(client->Send(WithId(*bytes, request->Id())));
        auto article = h.App().Next(H_NEWS_ARTICLE_RECEIVED);
        ASSERT_TRUE(article);
        const auto* body = article->Body<hl::NewsArticle>();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->subject, c.subject);
        EXPECT_EQ(body->sender, c.sender);
        EXPECT_EQ(body->date, c.date);
        EXPECT_EQ(body->text, c.content);
        EXPECT_EQ(body->category, Path("Board")) << "what was asked for";
        EXPECT_EQ(body->article, 7);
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
        {"the text with line feeds",
         FakeHotlineConnection::Reply(0).AddText(hl::FIELD_DATA, "Old\rnews"), "Old\nnews"},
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
        ASSERT_TRUE(news->Body<hl::FlatNews>());
        EXPECT_EQ(news->Body<hl::FlatNews>()->text, c.news);
    }

    const size_t start = h.App().Codes().size();
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Unsolicited(hl::TRAN_NEWS_POSTED).AddText(hl::FIELD_DATA, "Post")));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_NEWS_POSTED)));
    for (const char* text : {"Post", ""}) {
        auto posted = h.Main().Next(H_NEWS_POSTED);
        ASSERT_TRUE(posted);
        ASSERT_TRUE(posted->Body<hl::FlatNews>());
        EXPECT_EQ(posted->Body<hl::FlatNews>()->text, text);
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
        {kit::Message::Of(H_NEWS_DIR_REQUEST, hl::NewsFolderRequest{Path("Board"), 0}),
         TASK_NEWS_FOLDER},
        {kit::Message::Of(H_NEWS_CATEGORY_REQUEST, hl::NewsCategoryRequest{Path("Board")}),
         TASK_NEWS_CATEGORY},
        {kit::Message::Of(H_NEWS_ARTICLE_REQUEST, hl::NewsArticleRequest{Path("Board"), 1}),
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
        const auto* body = failed->Body<hl::NewsRequestFailed>();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->request, type);
        EXPECT_EQ(body->text, "You cannot read news.");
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
        kit::Message::Of(H_NEWS_DIR_REQUEST, hl::NewsFolderRequest{Path("Board"), 0}),
        kit::Message::Of(H_NEWS_CATEGORY_REQUEST, hl::NewsCategoryRequest{Path("Board")}),
        kit::Message::Of(H_PRVCHAT_JOIN, hl::PrivateChatJoin{5, false}),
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
