// Replies matched by transaction id alone: a server that answers out of order, requests that
// servers never answer when they succeed, and requests that a server never answers at all.

#include "EngineTestHelpers.h"
#include "OutOfOrderReplies.h"
#include "engine/NewsMessages.h"
#include "engine/PrivateChatMessages.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <string>

#include "TypedMessages.h"

namespace {

template <class Body>
kit::Message Typed(uint32_t what, int32_t ticket, Body body)
{
    kit::Message m = kit::Message::Of(what, std::move(body));
    m.ticket = ticket;
    return m;
}

kit::Message MakeFolder(int32_t ticket, const std::string& name)
{
    kit::Message m = kit::Message::Of(H_MAKE_FOLDER, hl::NewFolder{{}, name});
    m.ticket = ticket;
    return m;
}

// The next 'RQDN' of this ticket.
std::optional<hl::RequestDone> DoneOf(EngineHarness& h, int32_t ticket)
{
    for (;;) {
        auto done = h.App().Next(MSG_REQUEST_DONE);
        if (!done) return std::nullopt;
        if (done->ticket == ticket) return testing_support::DoneOf(*done);
    }
}

TEST_F(EngineTest, RepliesOutOfOrderEndExactlyTheirOwnRequests)
{
    LogIn();
    ASSERT_TRUE(h.Post(MakeFolder(1, "Existing")));
    ASSERT_TRUE(h.Post(MakeFolder(2, "New")));
    ASSERT_TRUE(h.Post(MakeFolder(3, "Locked")));
    auto first = client->ReadTransactionOfType(hl::TRAN_MAKE_FOLDER);
    auto second = client->ReadTransactionOfType(hl::TRAN_MAKE_FOLDER);
    auto third = client->ReadTransactionOfType(hl::TRAN_MAKE_FOLDER);
    ASSERT_TRUE(first && second && third);
    // The first reply comes late, after the second's and the third's in their order: neither
    // the oldest nor the newest waiting request is the one a reply belongs to.
    kobtest::OutOfOrderReplies late(*client);
    late.Hold(FakeHotlineConnection::Reply(first->Id(), 1)
                  .AddText(hl::FIELD_ERROR_TEXT, "Cannot create folder \"Existing\"."));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(second->Id())));
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(third->Id(), 1).AddText(hl::FIELD_ERROR_TEXT, "Locked.")));
    ASSERT_TRUE(late.Flush());

    struct Expected {
        int32_t ticket;
        uint32_t id;
        const char* error;  // null: none
    };
    const Expected order[] = {{2, second->Id(), nullptr},
                              {3, third->Id(), "Locked."},
                              {1, first->Id(), "Cannot create folder \"Existing\"."}};
    for (const Expected& e : order) {
        SCOPED_TRACE(e.ticket);
        auto message = h.App().Next(MSG_REQUEST_DONE);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->ticket, e.ticket);
        const hl::RequestDone done = testing_support::DoneOf(*message);
        EXPECT_EQ(done.id, e.id);
        EXPECT_EQ(done.type, hl::TRAN_MAKE_FOLDER);
        EXPECT_EQ(done.Failed(), e.error != nullptr);
        if (e.error) {
            EXPECT_EQ(done.failure, e.error);
        }
    }
    // The one who asked is told; no alert besides.
    Sentinel();
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
    EXPECT_EQ(h.Engine().WaitingReplyCount(), 0u);
}

// A file entry as servers send it: type, creator, size, four reserved bytes, script, name.
kobtest::WireBytes FileEntry(const std::string& name)
{
    kobtest::WireBytes out = {'T', 'E', 'X', 'T', 't', 't', 'x', 't', 0, 0,
                              0,   1,   0,   0,   0,   0,   0,   0,   0};
    out.push_back(uint8_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

// Two listings at once, of a folder and of one inside it (a path that begins the other's), the
// later answered first: each list reaches the window that asked for it, and a second round
// after them does too.
TEST_F(EngineTest, TwoListingsAtOnceAnsweredInReverseEachReachTheirOwnWindow)
{
    LogIn();
    Sentinel();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int32_t outer = 5 + round * 10, inner = 6 + round * 10;
        const auto first =
            kit::Message::Of(H_FILE_LIST_REQUEST,
                             hl::FileListRequest{testing_support::WirePathOf("Uploads"), outer});
        const auto second = kit::Message::Of(
            H_FILE_LIST_REQUEST,
            hl::FileListRequest{testing_support::WirePathOf("Uploads\\Up"), inner});
        ASSERT_TRUE(h.Post(first));
        ASSERT_TRUE(h.Post(second));
        auto a = client->ReadTransactionOfType(hl::TRAN_FILE_LIST);
        auto b = client->ReadTransactionOfType(hl::TRAN_FILE_LIST);
        ASSERT_TRUE(a && b);
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(b->Id()).AddBytes(
            hl::FIELD_FOLDER_ENTRY, FileEntry("inner.txt"))));
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(a->Id())
                                     .AddBytes(hl::FIELD_FOLDER_ENTRY, FileEntry("outer.txt"))
                                     .AddBytes(hl::FIELD_FOLDER_ENTRY, FileEntry("Up"))));
        auto innerPosted = h.App().Next(H_FILE_LIST_RECEIVED);
        auto outerPosted = h.App().Next(H_FILE_LIST_RECEIVED);
        ASSERT_TRUE(innerPosted && outerPosted);
        const auto innerList = testing_support::BodyOf<hl::FileList>(*innerPosted);
        const auto outerList = testing_support::BodyOf<hl::FileList>(*outerPosted);
        EXPECT_EQ(innerList.index, inner);
        ASSERT_EQ(innerList.entries.size(), 1u);
        EXPECT_EQ(innerList.entries[0].name.text, "inner.txt");
        EXPECT_EQ(outerList.index, outer);
        ASSERT_EQ(outerList.entries.size(), 2u);
        EXPECT_EQ(outerList.entries[0].name.text, "outer.txt");
    }
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
    EXPECT_EQ(h.Engine().WaitingReplyCount(), 0u);
}

// The fake server itself: a request the test did not wait for fails the test, unless the test
// allowed it, as a keep-alive; nothing is skipped unseen.
TEST_F(EngineTest, TheFakeServerFailsOnARequestItDidNotAwait)
{
    LogIn();
    const auto listing = kit::Message::Of(H_FILE_LIST_REQUEST, hl::FileListRequest{});
    ASSERT_TRUE(h.Post(listing));
    ASSERT_TRUE(h.Post(MakeFolder(1, "New")));
    testing::TestPartResultArray failures;
    std::optional<FakeHotlineConnection::Transaction> mkdir;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        mkdir = client->ReadTransactionOfType(hl::TRAN_MAKE_FOLDER);
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_THAT(failures.GetTestPartResult(0).message(),
                testing::HasSubstr("waited for a 205 and got a transaction of type 200"));
    ASSERT_TRUE(mkdir) << "it reads on to what it waited for";

    client->Allow(hl::TRAN_FILE_LIST);
    ASSERT_TRUE(h.Post(listing));
    ASSERT_TRUE(h.Post(MakeFolder(2, "Other")));
    ASSERT_TRUE(client->ReadTransactionOfType(hl::TRAN_MAKE_FOLDER));
    ASSERT_EQ(client->Dropped().size(), 1u);
    EXPECT_EQ(client->Dropped()[0].Type(), hl::TRAN_FILE_LIST);
}

TEST_F(EngineTest, RequestsThatServersNeverAnswerAreDoneOnceWritten)
{
    LogIn();
    Sentinel();  // the login's own replies are in
    struct Case {
        kit::Message command;
        uint16_t type;
    };
    const Case cases[] = {
        {Typed(H_SEND_CHAT, 1, hl::SendChat{"hi", false}), hl::TRAN_CHAT_SEND},
        {Typed(H_CHANGE_USER, 2, hl::ChangeUser{"Bob", 128}), hl::TRAN_USER_CHANGE},
        {Typed(H_PRVCHAT_DECLINE, 3, hl::PrivateChatRoom{7}), hl::TRAN_CHAT_DECLINE},
        {Typed(H_PRVCHAT_LEAVE, 4, hl::PrivateChatRoom{7}), hl::TRAN_CHAT_LEAVE},
        {Typed(H_PRVCHAT_SET_TOPIC, 5, hl::PrivateChatTopic{7, "Fun"}), hl::TRAN_CHAT_SET_TOPIC},
    };
    for (const Case& c : cases) {
        const int32_t ticket = c.command.ticket;
        SCOPED_TRACE(ticket);
        ASSERT_TRUE(h.Post(c.command));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->Type(), c.type);
        auto done = DoneOf(h, ticket);
        ASSERT_TRUE(done);
        EXPECT_FALSE(done->Failed());
        EXPECT_EQ(done->id, request->Id());
    }
    EXPECT_EQ(h.Engine().WaitingReplyCount(), 0u);
    // A command that sends nothing says so too.
    ASSERT_TRUE(h.Post(MakeFolder(6, "")));
    auto done = DoneOf(h, 6);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->Failed());
    EXPECT_EQ(done->id, 0u);
}

TEST_F(EngineTest, ARequestTheServerNeverAnswersEndsAfterTheTimeLimitAndLeavesNothing)
{
    LogIn();
    Sentinel();  // the login's own replies are in
    ASSERT_TRUE(h.Post(kit::Message::Of(
        H_FILE_LIST_REQUEST, hl::FileListRequest{testing_support::WirePathOf("Uploads"), 5})));
    ASSERT_TRUE(h.Post(MakeFolder(9, "New")));
    ASSERT_TRUE(h.Post(kit::Message::Of(MSG_USER_GET_INFO, hl::UserTarget{3})));
    ASSERT_TRUE(h.Post(kit::Message::Of(
        H_NEWS_CATEGORY_REQUEST, hl::NewsCategoryRequest{{hl::WireName::Typed("General")}})));
    auto listRequest = client->ReadTransactionOfType(hl::TRAN_FILE_LIST);
    ASSERT_TRUE(listRequest);
    ASSERT_TRUE(client->ReadTransactionOfType(hl::TRAN_MAKE_FOLDER));
    ASSERT_TRUE(client->ReadTransactionOfType(hl::TRAN_USER_GET_INFO));
    ASSERT_TRUE(client->ReadTransactionOfType(hl::TRAN_NEWS_CATEGORY));
    EXPECT_EQ(h.Engine().WaitingReplyCount(), 4u);

    // Just inside the limit nothing ends.
    h.Clock().Advance(HotlineClient::kReplyLimitSeconds - 1);
    ASSERT_TRUE(h.Clock().WaitForReads(20, 5s));
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
    EXPECT_EQ(h.Engine().WaitingReplyCount(), 4u);

    h.Clock().Advance(1);
    auto done = DoneOf(h, 9);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->Failed());
    EXPECT_EQ(done->failure, "the server does not answer this request");
    auto failed = h.App().Next(MSG_FILE_LIST_FAILED);
    ASSERT_TRUE(failed);
    EXPECT_EQ(testing_support::BodyOf<hl::FileListFailed>(*failed).index, 5);
    EXPECT_EQ(testing_support::BodyOf<hl::FileListFailed>(*failed).text,
              "the server does not answer this request");
    // A server without threaded news ignores those requests: the news window is told.
    auto newsFailed = h.App().Next(MSG_NEWS_REQUEST_FAILED);
    ASSERT_TRUE(newsFailed);
    const auto* newsBody = newsFailed->Body<hl::NewsRequestFailed>();
    ASSERT_TRUE(newsBody);
    EXPECT_EQ(newsBody->request, TASK_NEWS_CATEGORY);
    EXPECT_EQ(newsBody->text, "the server does not answer this request");
    ExpectAlert("Error", "Listing a folder: the server does not answer this request.");
    ExpectAlert("Error", "Getting user information: the server does not answer this request.");
    ExpectAlert("Error", "Listing news articles: the server does not answer this request.");
    EXPECT_EQ(h.Engine().WaitingReplyCount(), 0u);
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
    // Its progress row goes as well.
    bool rowRemoved = false;
    for (size_t i = 0; i < h.Tasks().Count(MSG_TASK_REMOVE) && !rowRemoved; ++i) {
        auto removed = h.Tasks().Next(MSG_TASK_REMOVE);
        rowRemoved = removed && testing_support::TaskOf(*removed) == listRequest->Id();
    }
    EXPECT_TRUE(rowRemoved);

    // A reply that comes after all changes nothing.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(listRequest->Id())));
    Sentinel();
    EXPECT_EQ(h.App().Count(H_FILE_LIST_RECEIVED), 0u);
}

}  // namespace
