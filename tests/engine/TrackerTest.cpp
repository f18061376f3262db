// The tracker's answer read in pieces of every size, and fetches against a fake tracker that
// behaves well, lies about its counts and lengths, says nothing or never closes.

#include "FakeTracker.h"
#include "engine/TrackerClient.h"
#include "engine/TrackerParser.h"
#include "kit/NetListener.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using hl::TrackerClient;
using hl::TrackerParser;
using hl::TrackerServer;
using kobtest::FakeTracker;
using namespace std::chrono_literals;

void ExpectSame(const std::vector<TrackerServer>& got,
                const std::vector<kobtest::FakeTrackerServer>& sent)
{
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const auto& a = sent[i].address;
        EXPECT_EQ(got[i].address, std::to_string(a[0]) + "." + std::to_string(a[1]) + "." +
                                      std::to_string(a[2]) + "." + std::to_string(a[3]));
        EXPECT_EQ(got[i].port, sent[i].port);
        EXPECT_EQ(got[i].users, sent[i].users);
        EXPECT_EQ(got[i].name, sent[i].name);
        EXPECT_EQ(got[i].description, sent[i].description);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(TrackerParserTest, AListInBatchesReadsTheSameInPiecesOfAnySize)
{
    auto sent = FakeTracker::Servers(1000);
    sent[3].name = std::string(255, 'n');  // the longest name and description fit
    sent[3].description = std::string(255, 'd');
    sent[4].name.clear();
    const auto answer = FakeTracker::Answer(sent, 50, uint16_t(sent.size()));
    for (size_t piece : {size_t(1), size_t(7), size_t(521), answer.size()}) {
        SCOPED_TRACE(piece);
        TrackerParser parser;
        std::vector<TrackerServer> got;
        for (size_t at = 0; at < answer.size(); at += piece) {
            const size_t n = std::min(piece, answer.size() - at);
            EXPECT_NE(parser.Feed({answer.data() + at, n}, &got), TrackerParser::State::Failed);
        }
        EXPECT_TRUE(parser.Complete());
        EXPECT_EQ(parser.Finish(), TrackerParser::State::Done);
        EXPECT_EQ(parser.Announced(), 1000u);
        ExpectSame(got, sent);
    }
}

TEST(TrackerParserTest, LiesEndTheListWithAReasonAndKeepWhatCame)
{
    const auto sent = FakeTracker::Servers(3);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t kept;
        const char* error;
    };
    auto cut = FakeTracker::Answer(sent, 50, 4);
    const std::vector<uint8_t> pastTheEnd = {10, 0, 0, 9, 0x15, 0x7c, 0, 1, 0, 0, 200, 'a', 'b'};
    cut.insert(cut.end(), pastTheEnd.begin(), pastTheEnd.end());
    auto wrongType = FakeTracker::Answer(sent, 50, 3);
    wrongType[7] = 2;  // the first batch header's type
    const Case cases[] = {
        {"a count larger than the records", FakeTracker::Answer(sent, 2, 9), 3,
         "The tracker announced 9 servers and sent 3."},
        {"a name length past the end", cut, 3, "The tracker announced 4 servers and sent 3."},
        {"not a tracker", {'H', 'T', 'T', 'P', '/', '1', 0, 1}, 0, "This is not a tracker."},
        {"another kind of message", wrongType, 0,
         "The tracker sent something other than a server list."},
        {"silence after the greeting",
         {'H', 'T', 'R', 'K', 0, 1},
         0,
         "The tracker closed the connection before its list."},
        {"nothing at all", {}, 0, "The tracker closed the connection without answering."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackerParser parser;
        std::vector<TrackerServer> got;
        parser.Feed(c.bytes, &got);
        EXPECT_EQ(parser.Finish(), TrackerParser::State::Failed);
        EXPECT_EQ(parser.Error(), c.error);
        EXPECT_EQ(got.size(), c.kept);
    }
}

TEST(TrackerParserTest, ListsWithoutEndAreCutOffAtTheCountTheServerLimitAndTheByteLimit)
{
    const auto five = FakeTracker::Servers(5);
    // A header that counts 3 and five records after it: the fourth is one too many.
    auto tooMany = FakeTracker::Answer(five, 50, 3);
    // Headers that count their own batch, 65,535 servers and then one more.
    auto batches = FakeTracker::Answer(FakeTracker::Servers(65536), 1000, 1000);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t kept;
        const char* note;
    };
    const Case cases[] = {
        {"more than the header counted", tooMany, 3,
         "The tracker sent more servers than the 3 it announced; the rest were not read."},
        {"more than 65,535 servers", batches, 65535,
         "The tracker sent more than 65535 servers; the rest were not read."},
        {"exactly what was counted", FakeTracker::Answer(five, 2, 2), 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackerParser parser;
        std::vector<TrackerServer> got;
        parser.Feed(c.bytes, &got);
        EXPECT_EQ(parser.Finish(), TrackerParser::State::Done);
        EXPECT_EQ(parser.Note(), c.note);
        EXPECT_EQ(got.size(), c.kept);
    }

    // Headers without records are bytes too: exactly the bound is read, one more ends it.
    const std::vector<uint8_t> header = {0, 1, 0, 4, 0, 0, 0, 0};
    std::vector<uint8_t> chunk;
    while (chunk.size() < 65536) chunk.insert(chunk.end(), header.begin(), header.end());
    TrackerParser parser;
    std::vector<TrackerServer> got;
    const std::vector<uint8_t> greeting = {'H', 'T', 'R', 'K', 0, 1};
    parser.Feed(greeting, &got);
    uint64_t fed = greeting.size();
    while (fed < TrackerParser::kMaxBytes) {
        const size_t n = size_t(std::min<uint64_t>(chunk.size(), TrackerParser::kMaxBytes - fed));
        ASSERT_EQ(parser.Feed({chunk.data(), n}, &got), TrackerParser::State::Listing) << fed;
        fed += n;
    }
    EXPECT_EQ(parser.Feed({chunk.data(), 1}, &got), TrackerParser::State::Done);
    EXPECT_EQ(parser.Note(), "The tracker sent more than 34 MB; the rest was not read.");
    EXPECT_TRUE(got.empty());
}

TEST(TrackerClientTest, AddressesParseAndPrintBack)
{
    struct Case {
        const char* text;
        const char* host;  // null: refused
        uint16_t port;
    };
    const Case cases[] = {
        {"hltracker.example.org", "hltracker.example.org", 5498},
        {"t.example.org:5499", "t.example.org", 5499},
        {"[2001:db8::1]:7000", "2001:db8::1", 7000},
        {"[::1]", "::1", 5498},
        {"2001:db8::2", "2001:db8::2", 5498},
        {"t:0", nullptr, 0},
        {"t:70000", nullptr, 0},
        {"t:", nullptr, 0},
        {":5498", nullptr, 0},
        {"", nullptr, 0},
        {"a b", nullptr, 0},
        {"[::1", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = TrackerClient::ParseAddress(c.text);
        if (!c.host) {
            EXPECT_FALSE(a);
            continue;
        }
        ASSERT_TRUE(a);
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
        const auto back = TrackerClient::ParseAddress(TrackerClient::FormatAddress(*a));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->host, a->host);
        EXPECT_EQ(back->port, a->port);
    }
}

TrackerClient::Options Quick()
{
    TrackerClient::Options o;
    o.connect = 2s;
    o.silence = 300ms;
    o.total = 5s;
    return o;
}

TEST(TrackerClientTest, FetchesAThousandServersSentInBatches)
{
    FakeTracker tracker({FakeTracker::Servers(1000), 40, FakeTracker::Quirk::None});
    ASSERT_TRUE(tracker.Start());
    TrackerClient client;
    size_t reported = 0;
    const auto result = client.Fetch({"127.0.0.1", tracker.Port()}, Quick(),
                                     [&](const auto& more) { reported += more.size(); });
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(reported, 1000u);
    ExpectSame(result.servers, FakeTracker::Servers(1000));
    EXPECT_EQ(tracker.LastRequest(), (std::vector<uint8_t>{'H', 'T', 'R', 'K', 0, 1}));
}

TEST(TrackerClientTest, EveryWaitEndsWithAReason)
{
    struct Case {
        FakeTracker::Quirk quirk;
        bool ok;
        std::string error;
    };
    const Case cases[] = {
        {FakeTracker::Quirk::NeverAnswers, false, "The tracker sent nothing for 0.3 seconds."},
        {FakeTracker::Quirk::NeverCloses, true, ""},
        {FakeTracker::Quirk::CountTooLarge, false, "The tracker announced 10 servers and sent 5."},
        {FakeTracker::Quirk::NameRunsPastTheEnd, false,
         "The tracker announced 6 servers and sent 5."},
        {FakeTracker::Quirk::NotATracker, false, "This is not a tracker."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.quirk));
        FakeTracker tracker({FakeTracker::Servers(5), 2, c.quirk});
        ASSERT_TRUE(tracker.Start());
        TrackerClient client;
        const auto result = client.Fetch({"127.0.0.1", tracker.Port()}, Quick());
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.error, c.error);
        if (c.ok) {
            EXPECT_EQ(result.servers.size(), 5u);
        }
    }
}

TEST(TrackerClientTest, ATrackerWithoutEndStopsAtItsCountOrItsLimitAndATrickleAtItsTime)
{
    struct Case {
        FakeTracker::Quirk quirk;
        size_t servers;
        bool ok;
        size_t kept;
        std::string text;  // the note when ok, else the error
    };
    const Case cases[] = {
        {FakeTracker::Quirk::EndlessRecords, 5, true, 5,
         "The tracker sent more servers than the 5 it announced; the rest were not read."},
        {FakeTracker::Quirk::EndlessBatches, 50, true, 65535,
         "The tracker sent more than 65535 servers; the rest were not read."},
        {FakeTracker::Quirk::Trickles, 5, false, 0, "The tracker took longer than 1 second."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.quirk));
        FakeTracker tracker({FakeTracker::Servers(c.servers), 50, c.quirk, 50ms});
        ASSERT_TRUE(tracker.Start());
        TrackerClient client;
        TrackerClient::Options options = Quick();
        options.total = 1s;
        const auto start = std::chrono::steady_clock::now();
        const auto result = client.Fetch({"127.0.0.1", tracker.Port()}, options);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(c.ok ? result.note : result.error, c.text);
        EXPECT_EQ(result.servers.size(), c.kept);
    }
}

TEST(TrackerClientTest, ARefusedConnectionNamesTheTrackerAndCancelEndsAWait)
{
    uint16_t dead = 0;
    {
        kit::NetListener listener;
        ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
        dead = listener.Port();
    }
    TrackerClient refused;
    const auto result = refused.Fetch({"127.0.0.1", dead}, Quick());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              "Could not connect to 127.0.0.1:" + std::to_string(dead) + ": Connection refused");

    FakeTracker silent({{}, 50, FakeTracker::Quirk::NeverAnswers});
    ASSERT_TRUE(silent.Start());
    TrackerClient client;
    TrackerClient::Options patient = Quick();
    patient.silence = 60s;
    patient.total = 60s;
    auto fetch = std::async(std::launch::async, [&] {
        return client.Fetch({"127.0.0.1", silent.Port()}, patient);
    });
    // Wait until the request has reached the tracker, then stop.
    for (int i = 0; i < 500 && silent.LastRequest().size() < 6; ++i)
        std::this_thread::sleep_for(10ms);
    client.Cancel();
    ASSERT_EQ(fetch.wait_for(5s), std::future_status::ready) << "Cancel did not end the wait";
    EXPECT_EQ(fetch.get().error, "Stopped.");
}

}  // namespace
