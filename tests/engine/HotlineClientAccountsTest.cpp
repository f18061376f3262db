// The account requests of an administrator and the broadcast: their exact fields, a whole
// round of list, create, read back, change and delete against the fake server's accounts, the
// server's refusals, and a server that never answers the list request.

#include "EngineTestHelpers.h"
#include "FakeAccounts.h"

#include "TypedMessages.h"
#include "engine/AccessRights.h"
#include "engine/AccountMessages.h"
#include "engine/AccountRequests.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using kobtest::FakeAccounts;
using kobtest::WireBytes;
using testing_support::DoneOf;

std::string Flip(std::string text)
{
    for (char& c : text) c = char(~uint8_t(c));
    return text;
}

WireBytes Bytes(std::string_view text)
{
    return WireBytes(text.begin(), text.end());
}

// The typed command of `what` from its texts by name ("password" absent: none given).
kit::Message Command(uint32_t what,
                     std::initializer_list<std::pair<const char*, std::string>> texts,
                     std::optional<uint64_t> access = std::nullopt)
{
    std::map<std::string, std::string> t;
    for (const auto& [name, value] : texts) t[name] = value;
    const auto password =
        t.count("password") ? std::optional<std::string>(t["password"]) : std::nullopt;
    switch (what) {
        case MSG_ACCOUNT_GET:
            return kit::Message::Of(what, hl::AccountGet{t["login"]});
        case MSG_ACCOUNT_NEW:
            return kit::Message::Of(what, hl::AccountNew{t["login"], t["name"], access.value_or(0),
                                                         password.value_or("")});
        case MSG_ACCOUNT_SET:
            return kit::Message::Of(
                what, hl::AccountSet{t["login"], t["name"], access.value_or(0), password});
        case MSG_ACCOUNT_DELETE:
            return kit::Message::Of(what, hl::AccountDelete{t["login"]});
        case MSG_BROADCAST:
            return kit::Message::Of(what, hl::Broadcast{t["text"]});
        default:
            return kit::Message(what);
    }
}

struct RequestCase {
    const char* what;
    kit::Message command;
    uint16_t type;
    std::map<uint16_t, WireBytes> fields;  // exactly these, in any order
};

TEST_F(EngineTest, EachAccountRequestCarriesExactlyItsFields)
{
    LogIn();
    const uint64_t access = 0x2020120000000000u;
    const WireBytes accessBytes = Hex("20 20 12 00 00 00 00 00");
    const RequestCase cases[] = {
        {"list", Command(MSG_ACCOUNT_LIST, {}), 348, {}},
        {"read: the login as it is",
         Command(MSG_ACCOUNT_GET, {{"login", "ada"}}),
         352,
         {{105, Bytes("ada")}}},
        {"create",
         Command(MSG_ACCOUNT_NEW, {{"login", "bob"}, {"password", "pw"}, {"name", "Bob"}}, access),
         350,
         {{105, Bytes(Flip("bob"))},
          {106, Bytes(Flip("pw"))},
          {102, Bytes("Bob")},
          {110, accessBytes}}},
        {"create without a password",
         Command(MSG_ACCOUNT_NEW, {{"login", "bob"}, {"name", "Bob"}}, access),
         350,
         {{105, Bytes(Flip("bob"))}, {102, Bytes("Bob")}, {110, accessBytes}}},
        {"change keeping the password",
         Command(MSG_ACCOUNT_SET, {{"login", "bob"}, {"name", "Bob"}}, access),
         353,
         {{105, Bytes(Flip("bob"))}, {106, Hex("00")}, {102, Bytes("Bob")}, {110, accessBytes}}},
        {"change removing the password",
         Command(MSG_ACCOUNT_SET, {{"login", "bob"}, {"password", ""}, {"name", "Bob"}}, access),
         353,
         {{105, Bytes(Flip("bob"))}, {102, Bytes("Bob")}, {110, accessBytes}}},
        {"change setting a password",
         Command(MSG_ACCOUNT_SET, {{"login", "bob"}, {"password", "new"}, {"name", "B"}}, access),
         353,
         {{105, Bytes(Flip("bob"))},
          {106, Bytes(Flip("new"))},
          {102, Bytes("B")},
          {110, accessBytes}}},
        {"delete",
         Command(MSG_ACCOUNT_DELETE, {{"login", "bob"}}),
         351,
         {{105, Bytes(Flip("bob"))}}},
        {"broadcast: line feeds as carriage returns",
         Command(MSG_BROADCAST, {{"text", "Restart\nat noon"}}),
         355,
         {{101, Bytes("Restart\rat noon")}}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(h.Post(c.command));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->Type(), c.type);
        const auto fields = request->Fields();
        std::map<uint16_t, WireBytes> seen;
        for (const auto& field : fields.Fields()) seen[field.id] = field.data;
        EXPECT_EQ(seen, c.fields);
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id())));
    }
}

// The engine against the fake server's accounts: every request answered as the server would.
class AccountsTest : public EngineTest {
protected:
    // Posts the command with a ticket, serves it, and gives the engine's word on it.
    std::optional<kit::Message> Run(kit::Message command, int32_t ticket)
    {
        command.ticket = ticket;
        if (!h.Post(command)) return std::nullopt;
        auto request = client->ReadTransaction();
        if (!request) return std::nullopt;
        if (auto reply = accounts.Answer(*request)) client->Send(*reply);
        for (;;) {
            auto done = h.App().Next(MSG_REQUEST_DONE);
            if (!done || done->ticket == ticket) return done;
        }
    }

    FakeAccounts accounts;
};

TEST_F(AccountsTest, AnAdministratorListsCreatesReadsChangesAndDeletes)
{
    LogIn();
    auto done = Run(Command(MSG_ACCOUNT_LIST, {}), 1);
    ASSERT_TRUE(done);
    EXPECT_FALSE(DoneOf(*done).Failed());
    auto list = h.App().Next(MSG_ACCOUNT_LIST_RECEIVED);
    ASSERT_TRUE(list && list->Body<hl::AccountList>());
    const auto& entries = list->Body<hl::AccountList>()->accounts;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].login, "admin");
    EXPECT_EQ(entries[2].name, "Ada Lovelace");
    EXPECT_TRUE(entries[0].hasPassword);
    EXPECT_FALSE(entries[1].hasPassword);
    EXPECT_EQ(entries[1].access, FakeAccounts::Bit(2) | FakeAccounts::Bit(9) |
                                     FakeAccounts::Bit(10) | FakeAccounts::Bit(19) |
                                     FakeAccounts::Bit(20));

    const uint64_t rights = AccessBits().With(AccessBits::DownloadFile, true).Word();
    done = Run(
        Command(MSG_ACCOUNT_NEW, {{"login", "bob"}, {"password", "pw"}, {"name", "Bob"}}, rights),
        2);
    ASSERT_TRUE(done);
    EXPECT_FALSE(DoneOf(*done).Failed());
    ASSERT_TRUE(accounts.Find("bob"));
    EXPECT_EQ(accounts.Find("bob")->password, "pw");

    done = Run(Command(MSG_ACCOUNT_GET, {{"login", "bob"}}), 3);
    ASSERT_TRUE(done);
    EXPECT_FALSE(DoneOf(*done).Failed());
    auto bob = h.App().Next(MSG_ACCOUNT_RECEIVED);
    ASSERT_TRUE(bob && bob->Body<hl::AccountRead>());
    EXPECT_EQ(bob->Body<hl::AccountRead>()->account,
              (hl::AccountEntry{"bob", "Bob", rights, true}));

    // A change without a password keeps the one the account has.
    const uint64_t more = AccessBits(rights).With(AccessBits::UploadFile, true).Word();
    done = Run(Command(MSG_ACCOUNT_SET, {{"login", "bob"}, {"name", "Robert"}}, more), 4);
    ASSERT_TRUE(done);
    EXPECT_FALSE(DoneOf(*done).Failed());
    EXPECT_EQ(accounts.Find("bob")->access, more);
    EXPECT_EQ(accounts.Find("bob")->name, "Robert");
    EXPECT_EQ(accounts.Find("bob")->password, "pw");

    done = Run(Command(MSG_ACCOUNT_DELETE, {{"login", "bob"}}), 5);
    ASSERT_TRUE(done);
    EXPECT_FALSE(DoneOf(*done).Failed());
    EXPECT_FALSE(accounts.Find("bob"));
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
}

TEST_F(AccountsTest, TheServersRefusalReachesWhoeverAsked)
{
    LogIn();
    struct Refused {
        kit::Message command;
        const char* text;
    };
    const Refused cases[] = {
        {Command(MSG_ACCOUNT_DELETE, {{"login", "admin"}}), FakeAccounts::kAdminText},
        {Command(MSG_ACCOUNT_NEW, {{"login", "guest"}, {"name", "G"}}, 0),
         FakeAccounts::kTakenText},
        {Command(MSG_ACCOUNT_GET, {{"login", "nobody"}}), FakeAccounts::kNoSuchText},
        {Command(MSG_ACCOUNT_SET, {{"login", "nobody"}, {"name", "N"}}, 0),
         FakeAccounts::kNoSuchText},
    };
    int32_t ticket = 10;
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.text);
        auto done = Run(c.command, ++ticket);
        ASSERT_TRUE(done);
        EXPECT_TRUE(DoneOf(*done).Failed());
        EXPECT_EQ(DoneOf(*done).failure, c.text);
    }
    EXPECT_EQ(h.App().Count(MSG_ACCOUNT_RECEIVED), 0u);
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u) << "the ticket holder says it, not an alert";
    // Without a ticket the refusal is an alert.
    ASSERT_TRUE(h.Post(Command(MSG_ACCOUNT_DELETE, {{"login", "admin"}})));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    ASSERT_TRUE(client->Send(*accounts.Answer(*request)));
    ExpectAlert("Error", FakeAccounts::kAdminText);
}

TEST_F(AccountsTest, AServerThatNeverAnswersTheListIsGivenUp)
{
    LogIn();
    // The login's replies are in before the clock moves: one still unread in the socket
    // would be given up with the list, and its alert come first.
    Sentinel();
    accounts.SetListSupport(FakeAccounts::ListSupport::Unanswered);
    kit::Message withTicket(MSG_ACCOUNT_LIST);
    withTicket.ticket = 7;
    ASSERT_TRUE(h.Post(withTicket));
    ASSERT_TRUE(h.Post(kit::Message(MSG_ACCOUNT_LIST)));
    for (int i = 0; i < 2; ++i) {
        auto request = client->ReadTransactionOfType(hl::TRAN_ACCOUNT_LIST);
        ASSERT_TRUE(request);
        EXPECT_FALSE(accounts.Answer(*request));
    }
    h.Clock().Advance(HotlineClient::kReplyLimitSeconds);
    auto done = h.App().Next(MSG_REQUEST_DONE);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->ticket, 7);
    EXPECT_TRUE(DoneOf(*done).Failed());
    EXPECT_EQ(DoneOf(*done).failure, "the server does not answer this request");
    ExpectAlert("Error", "Listing accounts: the server does not answer this request.");
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
    // An older server's refusal instead.
    accounts.SetListSupport(FakeAccounts::ListSupport::Refused);
    auto refused = Run(Command(MSG_ACCOUNT_LIST, {}), 8);
    ASSERT_TRUE(refused);
    EXPECT_EQ(DoneOf(*refused).failure, FakeAccounts::kUnknownText);
    EXPECT_EQ(h.App().Count(MSG_ACCOUNT_LIST_RECEIVED), 0u);
}

TEST(AccountRecords, ListEntriesAndRepliesAreReadAlike)
{
    // A list entry: count 3, name "Ada", complemented login "ada", access.
    const WireBytes entry = Hex(
        "00 03  00 66 00 03 41 64 61  00 69 00 03 9E 9B 9E  00 6E 00 08 20 00 00 00 00 00 00 00");
    auto account = hl::ReadAccountEntry(entry);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->login, "ada");
    EXPECT_EQ(account->name, "Ada");
    EXPECT_EQ(account->access, 0x2000000000000000u);
    EXPECT_FALSE(account->hasPassword);
    // No login: nothing to show; a short access field says nothing of the rights.
    EXPECT_FALSE(hl::ReadAccountEntry(Hex("00 01 00 66 00 03 41 64 61")));
    EXPECT_FALSE(hl::ReadAccountEntry(Hex("00")));
    account = hl::ReadAccountEntry(Hex("00 02 00 69 00 01 9E 00 6E 00 02 FF FF"));
    ASSERT_TRUE(account);
    EXPECT_FALSE(account->access);
}

TEST(AccessRights, EveryRightHasOneKeyAndAGroup)
{
    std::map<std::string, int> keys;
    uint64_t bits = 0;
    for (const auto& right : AccessRights::All()) {
        EXPECT_EQ(++keys[right.key], 1) << right.key;
        EXPECT_EQ(AccessRights::FromKey(right.key), right.bit);
        EXPECT_STRNE(AccessRights::GroupName(right.group), "");
        bits |= AccessBits().With(right.bit, true).Word();
    }
    // Bits 0 to 37 but 19, and 40 (private messages): every right servers give a meaning to.
    EXPECT_EQ(bits, 0xFFFFEFFFFC800000u);
    EXPECT_EQ(AccessRights::FromKey("Upload-File"), AccessBits::UploadFile);
    EXPECT_FALSE(AccessRights::FromKey("upload"));
}

}  // namespace
