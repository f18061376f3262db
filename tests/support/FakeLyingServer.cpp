#include "FakeLyingServer.h"

#include "engine/HLProtocol.h"

#include <algorithm>
#include <thread>

namespace kobtest {

hl::Bytes HugeUserListReply(uint32_t replyId, size_t count)
{
    WireBytes body;
    body.reserve(count * 22);
    for (size_t i = 0; i < count; ++i) {
        const std::string nick = "user" + std::to_string(i + 1);
        const hl::Bytes entry =
            FakeHotlineConnection::UserEntry(uint16_t(i % 65535 + 1), 128, 0, nick);
        PutU16(body, hl::FIELD_USER_ENTRY);
        PutU16(body, uint16_t(entry.size()));
        body.insert(body.end(), entry.begin(), entry.end());
    }
    // The builder's fields are limited to what a count of 65,535 can say: lay out the header
    // by hand so the body may hold any number.
    WireBytes out;
    out.reserve(WireHeader::kSize + 2 + body.size());
    const auto total = uint32_t(2 + body.size());
    PutU32(out, hl::TYPEWORD_REPLY);
    PutU32(out, replyId);
    PutU32(out, 0);
    PutU32(out, total);
    PutU32(out, total);
    PutU16(out, uint16_t(count));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool SendHugeUserList(FakeHotlineConnection& client, uint32_t replyId, size_t count, FloodPace pace,
                      const std::atomic<bool>* stop, size_t piece, std::chrono::milliseconds pause)
{
    const hl::Bytes reply = HugeUserListReply(replyId, count);
    if (pace == FloodPace::AtOnce) return client.Send(reply);
    piece = std::max<size_t>(piece, 1);
    for (size_t at = 0; at < reply.size(); at += piece) {
        if (stop && stop->load()) return true;
        const size_t size = std::min(piece, reply.size() - at);
        if (!client.Send(std::span<const uint8_t>(reply.data() + at, size))) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

std::optional<FakeHotlineConnection::Transaction> ServeLoginWithHugeUserList(
    FakeHotlineConnection& client, size_t count, FloodPace pace, const std::atomic<bool>* stop)
{
    auto login = client.ReadTransactionOfType(hl::TRAN_LOGIN);
    if (!login) return std::nullopt;
    if (!client.Send(FakeHotlineConnection::Reply(login->Id())
                         .AddInt16(hl::FIELD_VERSION, 190)
                         .AddText(hl::FIELD_SERVER_NAME, "Liar"))) {
        return std::nullopt;
    }
    // A client of a 1.9 server says who it is first.
    if (!client.ReadTransactionOfType(hl::TRAN_USER_CHANGE)) return std::nullopt;
    auto userList = client.ReadTransactionOfType(hl::TRAN_USER_LIST);
    if (!userList) return std::nullopt;
    if (!SendHugeUserList(client, userList->Id(), count, pace, stop)) return std::nullopt;
    return userList;
}

std::string UnbrokenChatLine(size_t index)
{
    return "flood: line " + std::to_string(index) + " of a chat that never breaks its lines";
}

bool SendChatFlood(FakeHotlineConnection& client, size_t count)
{
    // Many transactions per write: the client must cope with the flood, not the server.
    WireBytes batch;
    for (size_t i = 0; i < count; ++i) {
        const auto chat = FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                              .AddText(hl::FIELD_DATA, UnbrokenChatLine(i + 1))
                              .Build();
        if (!chat) return false;
        batch.insert(batch.end(), chat->begin(), chat->end());
        if (batch.size() >= 64 * 1024 || i + 1 == count) {
            if (!client.Send(batch)) return false;
            batch.clear();
        }
    }
    return true;
}

std::string PushText(size_t index)
{
    return "push " + std::to_string(index) + " of a flood";
}

bool SendPushFlood(FakeHotlineConnection& client, PushKind kind, size_t count)
{
    // Transactions and fields as the protocol numbers them.
    constexpr uint16_t kServerMessage = 104, kChat = 106, kInvitation = 113, kUserChanged = 301;
    constexpr uint16_t kData = 101, kUserName = 102, kUserId = 103, kIcon = 104, kFlags = 112,
                       kChatId = 114;
    WireBytes batch;
    for (size_t i = 0; i < count; ++i) {
        const auto sender = uint16_t(i % 65535 + 1);
        const std::string nick = "flooder" + std::to_string(sender);
        std::optional<WireBytes> push;
        switch (kind) {
            case PushKind::ServerMessage:
                push = FakeHotlineConnection::Unsolicited(kServerMessage)
                           .AddText(kData, PushText(i + 1))
                           .Build();
                break;
            case PushKind::PrivateMessage:
                push = FakeHotlineConnection::Unsolicited(kServerMessage)
                           .AddInt16(kUserId, sender)
                           .AddText(kUserName, nick)
                           .AddText(kData, PushText(i + 1))
                           .Build();
                break;
            case PushKind::Invitation:
                push = FakeHotlineConnection::Unsolicited(kInvitation)
                           .AddInt32(kChatId, uint32_t(i + 1))
                           .AddInt16(kUserId, sender)
                           .AddText(kUserName, nick)
                           .Build();
                break;
            case PushKind::Join:
                push = FakeHotlineConnection::Unsolicited(kUserChanged)
                           .AddInt16(kUserId, sender)
                           .AddInt16(kIcon, 128)
                           .AddInt16(kFlags, 0)
                           .AddText(kUserName, nick)
                           .Build();
                break;
            case PushKind::Chat:
                push = FakeHotlineConnection::Unsolicited(kChat)
                           .AddText(kData, "\r" + nick + ": " + PushText(i + 1))
                           .Build();
                break;
        }
        if (!push) return false;
        batch.insert(batch.end(), push->begin(), push->end());
        if (batch.size() >= 64 * 1024 || i + 1 == count) {
            if (!client.Send(batch)) return false;
            batch.clear();
        }
    }
    return true;
}

bool SendQueuePosition(FakeHotlineConnection& client, uint32_t ref, uint16_t position)
{
    return client.Send(FakeHotlineConnection::Unsolicited(hl::TRAN_QUEUE_UPDATE)
                           .AddInt32(hl::FIELD_TRANSFER_REF, ref)
                           .AddInt16(hl::FIELD_QUEUE_POSITION, position));
}

}  // namespace kobtest
