#pragma once

// A server that lies on purpose to freeze or hang its client, as switchable pieces for the fake
// server: a user list of hundreds of thousands of entries, sent at once or dribbled slowly; chat
// lines without the line break that should begin them; a queue position that never changes.
// Each function is one behaviour, so a test turns on exactly the one it is about.

#include "FakeHotlineConnection.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kobtest {

enum class FloodPace {
    AtOnce,  // the whole transaction in one write
    Slowly,  // in small pieces with a pause between, as a slow or spiteful server sends it
};

// The bytes of a legal user list reply with `count` users: ids run 1..65535 and round again,
// nicks "user1", "user2", ... The header's field count wraps; a client must not trust it.
hl::Bytes HugeUserListReply(uint32_t replyId, size_t count);

// Sends those bytes. Slowly writes `piece` bytes every `pause` until all is sent, the client
// closes or `stop` is set. False when the client went away first.
bool SendHugeUserList(FakeHotlineConnection& client, uint32_t replyId, size_t count, FloodPace pace,
                      const std::atomic<bool>* stop = nullptr, size_t piece = 4096,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(20));

// Accepts the login and answers the user list request with the huge list; returns the user
// list request (nullopt when the client did not get that far). Later requests are left unread.
std::optional<FakeHotlineConnection::Transaction> ServeLoginWithHugeUserList(
    FakeHotlineConnection& client, size_t count, FloodPace pace,
    const std::atomic<bool>* stop = nullptr);

// One chat line as a server that leaves out the leading line break sends it: "nick: text N".
std::string UnbrokenChatLine(size_t index);
// `count` chat transactions (106) of such lines, back to back. False when the client went away.
bool SendChatFlood(FakeHotlineConnection& client, size_t count);

// Pushes a server may send without end, each opening or filling a window in the client.
enum class PushKind {
    ServerMessage,   // 104 without a sender: a message from the server itself
    PrivateMessage,  // 104 from ever new senders (ids 1..65535 and round again)
    Invitation,      // 113 into ever new private chats
    Join,            // 301 for ever new users
    Chat,            // 106 chat lines
};
// The text of push `index` (from 1): "push N of a flood". A test waits for the last one.
std::string PushText(size_t index);
// `count` pushes of a kind, back to back, many in one write. The transaction and field numbers
// are written out here from the protocol's tables, not taken from the program's header.
// False when the client went away.
bool SendPushFlood(FakeHotlineConnection& client, PushKind kind, size_t count);

// A queue update (211) for the transfer `ref` at `position`; a server that never moves its
// queue sends the same one again and again.
bool SendQueuePosition(FakeHotlineConnection& client, uint32_t ref, uint16_t position);

}  // namespace kobtest
