#pragma once

// How real servers of each era behave after the login, as switchable pieces for the fake
// server: one function per behaviour, so a test turns on exactly the quirk it is about.

#include "FakeHotlineConnection.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kobtest {

// The eras the client must tell apart, by the version in the login reply.
struct ServerEra {
    const char* name;
    uint16_t version;
    bool takesUserOptions;  // 304 with options at login, 121 after the agreement
};

inline constexpr ServerEra kServerEras[] = {
    {"1.2 era (version 123)", 123, false},
    {"just below the later protocol (version 149)", 149, false},
    {"1.5 era (version 150)", 150, true},
    {"1.8 era (version 184)", 184, true},
    {"1.8.5 era (version 185)", 185, true},
    {"1.9 era (version 197)", 197, true},
};

// A login script for the era: accepts the login and reports its version.
FakeHotlineConnection::LoginScript ScriptFor(const ServerEra& era);

// Answers the handshake as phxd does while other users come and go: it broadcasts to every
// connection, also to one whose handshake it has not answered yet, so a user leaving (302)
// and an administrator's broadcast (355) come first, in the same write as "TRTP".
bool AnswerHandshakeBehindBroadcasts(FakeHotlineConnection& client, uint16_t leavingSock,
                                     std::string_view broadcast);

// 109 with the agreement text, as every era sends it after the login reply.
bool SendAgreement(FakeHotlineConnection& client, std::string_view text);
// 109 of a later server without an agreement: field 154 = 1 and no text. It still waits for 121.
bool SendNoAgreement(FakeHotlineConnection& client);

// Refuses the login with the text and closes the connection, as real servers do after a wrong
// password.
bool RefuseLoginAndClose(FakeHotlineConnection& client,
                         const FakeHotlineConnection::Transaction& login, std::string_view text);

// Reads the next keep-alive (500) and answers it: with success, with an error as a server that
// does not know 500, or not at all as one that ignores it. Other requests that come first are
// dropped.
enum class KeepAliveAnswer { Accept, Refuse, Ignore };
std::optional<FakeHotlineConnection::Transaction> AnswerKeepAlive(
    FakeHotlineConnection& client, KeepAliveAnswer answer,
    std::chrono::milliseconds timeout = FakeHotlineConnection::kWait);

// The reply to a private chat create (112) as mobius sends it: the room, then the creator's
// nick ahead of its id, icon and flags.
WireBuilder MobiusChatCreateReply(uint32_t id, uint32_t pcref, std::string_view nick, uint16_t sock,
                                  uint16_t icon, uint16_t flags);

}  // namespace kobtest
