#pragma once

#include "FakeHotlineConnection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace demo {

struct DemoSite;

// One client on the demo server: reads its transactions on a thread of its own and answers
// them from the site. Other sessions send to it through Send, which may come from any thread.
class DemoSession : public std::enable_shared_from_this<DemoSession> {
public:
    DemoSession(std::unique_ptr<kobtest::FakeHotlineConnection> connection, DemoSite& site);

    // Until the client leaves.
    void Run();

    bool Send(const kobtest::WireBuilder& transaction);
    uint16_t Sock() const { return m_sock; }
    bool LoggedIn() const { return m_loggedIn; }
    std::string Nick() const;
    uint16_t Icon() const;
    std::string Address();

private:
    using Transaction = kobtest::FakeHotlineConnection::Transaction;

    static kobtest::WireBuilder Reply(const Transaction& t);
    void Refuse(const Transaction& t, const std::string& text);
    // Sends the reply, or the refusal when `refused` holds a reason.
    void Answer(const Transaction& t, const std::string& refused);

    void Handle(const Transaction& t);
    void Login(const Transaction& t, const kobtest::WireFields& fields);
    void UserList(const Transaction& t);
    void Chat(const Transaction& t, const kobtest::WireFields& fields);
    void ResidentsAnswerChat(const std::string& text);
    void Message(const Transaction& t, const kobtest::WireFields& fields);
    void UserInfo(const Transaction& t, const kobtest::WireFields& fields);
    void Change(const Transaction& t, const kobtest::WireFields& fields);
    kobtest::WireBuilder Announcement() const;

    // Files (DemoSessionFiles.cpp).
    void FileList(const Transaction& t, const kobtest::WireFields& fields);
    void FileGet(const Transaction& t, const kobtest::WireFields& fields);
    void FilePut(const Transaction& t, const kobtest::WireFields& fields);
    void FileInfo(const Transaction& t, const kobtest::WireFields& fields);
    void FileChange(const Transaction& t, const kobtest::WireFields& fields);

    // News (DemoSessionNews.cpp).
    void FlatNews(const Transaction& t);
    void PostFlatNews(const Transaction& t, const kobtest::WireFields& fields);
    void NewsList(const Transaction& t, const kobtest::WireFields& fields);
    void NewsArticles(const Transaction& t, const kobtest::WireFields& fields);
    void NewsArticle(const Transaction& t, const kobtest::WireFields& fields);
    void NewsPost(const Transaction& t, const kobtest::WireFields& fields);
    void NewsChange(const Transaction& t, const kobtest::WireFields& fields);

    std::unique_ptr<kobtest::FakeHotlineConnection> m_connection;
    DemoSite& m_site;
    std::mutex m_sendLock;
    mutable std::mutex m_stateLock;
    uint16_t m_sock = 0;
    std::string m_nick = "unnamed";
    uint16_t m_icon = 128;
    std::atomic<bool> m_loggedIn{false};
};

}  // namespace demo
