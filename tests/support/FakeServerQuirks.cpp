#include "FakeServerQuirks.h"

#include "engine/HLProtocol.h"

namespace kobtest {

FakeHotlineConnection::LoginScript ScriptFor(const ServerEra& era)
{
    FakeHotlineConnection::LoginScript script;
    script.version = era.version;
    return script;
}

bool AnswerHandshakeBehindBroadcasts(FakeHotlineConnection& client, uint16_t leavingSock,
                                     std::string_view broadcast)
{
    const auto leave = FakeHotlineConnection::Unsolicited(hl::TRAN_USER_LEAVE)
                           .AddInt16(hl::FIELD_USER_ID, leavingSock)
                           .Build();
    const auto message = FakeHotlineConnection::Unsolicited(hl::TRAN_BROADCAST)
                             .AddText(hl::FIELD_DATA, broadcast)
                             .Build();
    if (!leave || !message) return false;
    hl::Bytes bytes(leave->begin(), leave->end());
    bytes.insert(bytes.end(), message->begin(), message->end());
    bytes.insert(bytes.end(), FakeHotlineConnection::kHandshakeReply.begin(),
                 FakeHotlineConnection::kHandshakeReply.end());
    return client.Send(bytes);
}

bool SendAgreement(FakeHotlineConnection& client, std::string_view text)
{
    return client.Send(
        FakeHotlineConnection::Unsolicited(hl::TRAN_AGREEMENT).AddText(hl::FIELD_DATA, text));
}

bool SendNoAgreement(FakeHotlineConnection& client)
{
    return client.Send(
        FakeHotlineConnection::Unsolicited(hl::TRAN_AGREEMENT).AddInt16(hl::FIELD_NO_AGREEMENT, 1));
}

bool RefuseLoginAndClose(FakeHotlineConnection& client,
                         const FakeHotlineConnection::Transaction& login, std::string_view text)
{
    const bool sent = client.Send(
        FakeHotlineConnection::Reply(login.Id(), 1).AddText(hl::FIELD_ERROR_TEXT, text));
    client.Close();
    return sent;
}

std::optional<FakeHotlineConnection::Transaction> AnswerKeepAlive(FakeHotlineConnection& client,
                                                                  KeepAliveAnswer answer,
                                                                  std::chrono::milliseconds timeout)
{
    auto ping = client.ReadTransactionOfType(hl::TRAN_KEEP_ALIVE, timeout);
    if (!ping) return std::nullopt;
    if (answer == KeepAliveAnswer::Ignore) return ping;
    auto reply =
        FakeHotlineConnection::Reply(ping->Id(), answer == KeepAliveAnswer::Refuse ? 1 : 0);
    if (answer == KeepAliveAnswer::Refuse) reply.AddText(hl::FIELD_ERROR_TEXT, "Unknown request.");
    if (!client.Send(reply)) return std::nullopt;
    return ping;
}

WireBuilder MobiusChatCreateReply(uint32_t id, uint32_t pcref, std::string_view nick, uint16_t sock,
                                  uint16_t icon, uint16_t flags)
{
    // Field ids as the protocol's tables give them: chat id 114, nick 102, user id 103, icon
    // 104, flags 112.
    return FakeHotlineConnection::Reply(id)
        .AddInt32(114, pcref)
        .AddText(102, nick)
        .AddInt16(103, sock)
        .AddInt16(104, icon)
        .AddInt16(112, flags);
}

}  // namespace kobtest
