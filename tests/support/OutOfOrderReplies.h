#pragma once

#include "FakeHotlineConnection.h"

#include <vector>

namespace kobtest {

// The fake server's out-of-order mode, as one real server answers: replies are held back and
// then sent newest first, so a reply comes after the replies to later requests.
//
//   OutOfOrderReplies replies(*client);
//   replies.Hold(FakeHotlineConnection::Reply(first->Id(), 1).AddText(100, "No."));
//   replies.Hold(FakeHotlineConnection::Reply(second->Id()));
//   replies.Flush();  // second's reply, then first's
class OutOfOrderReplies {
public:
    explicit OutOfOrderReplies(FakeHotlineConnection& connection) : m_connection(connection) {}

    void Hold(WireBuilder reply) { m_held.push_back(std::move(reply)); }
    size_t Held() const { return m_held.size(); }
    // Sends every held reply, newest first; false when a send fails.
    bool Flush();

private:
    FakeHotlineConnection& m_connection;
    std::vector<WireBuilder> m_held;
};

}  // namespace kobtest
