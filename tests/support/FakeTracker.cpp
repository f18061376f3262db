#include "FakeTracker.h"

#include "kit/NetEndpoint.h"
#include "kit/NetListener.h"

#include <chrono>
#include <list>
#include <mutex>

namespace kobtest {

namespace {

std::mutex g_requestLock;

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void PutRecord(std::vector<uint8_t>& out, const FakeTrackerServer& s)
{
    out.insert(out.end(), s.address, s.address + 4);
    Put16(out, s.port);
    Put16(out, s.users);
    Put16(out, 0);
    out.push_back(uint8_t(s.name.size()));
    out.insert(out.end(), s.name.begin(), s.name.end());
    out.push_back(uint8_t(s.description.size()));
    out.insert(out.end(), s.description.begin(), s.description.end());
}

}  // namespace

FakeTracker::FakeTracker(Script script) : m_script(std::move(script)) {}

FakeTracker::~FakeTracker()
{
    m_stop = true;
    if (m_listener) m_listener->Close();
    if (m_thread.joinable()) m_thread.join();
}

bool FakeTracker::Start(uint16_t port)
{
    m_listener = std::make_unique<kit::NetListener>();
    if (!m_listener->Listen("127.0.0.1", port)) return false;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

uint16_t FakeTracker::Port() const
{
    return m_listener ? m_listener->Port() : 0;
}

std::vector<uint8_t> FakeTracker::LastRequest() const
{
    std::lock_guard guard(g_requestLock);
    return m_lastRequest;
}

std::vector<uint8_t> FakeTracker::Answer(const std::vector<FakeTrackerServer>& servers,
                                         size_t batchSize, uint16_t announced)
{
    std::vector<uint8_t> out = {'H', 'T', 'R', 'K', 0, 1};
    size_t i = 0;
    do {
        std::vector<uint8_t> records;
        const size_t end = std::min(servers.size(), i + std::max<size_t>(batchSize, 1));
        for (; i < end; ++i) PutRecord(records, servers[i]);
        Put16(out, 1);
        Put16(out, uint16_t(std::min<size_t>(records.size() + 4, 0xFFFF)));
        Put16(out, announced);
        Put16(out, announced);
        out.insert(out.end(), records.begin(), records.end());
    } while (i < servers.size());
    return out;
}

std::vector<FakeTrackerServer> FakeTracker::Servers(size_t count)
{
    std::vector<FakeTrackerServer> servers;
    for (size_t i = 0; i < count; ++i) {
        FakeTrackerServer s;
        s.address[0] = 10;
        s.address[1] = uint8_t(i >> 16);
        s.address[2] = uint8_t(i >> 8);
        s.address[3] = uint8_t(i);
        s.port = uint16_t(5500 + i % 100);
        s.users = uint16_t(i % 250);
        s.name = "Server " + std::to_string(i);
        s.description = "Description of server " + std::to_string(i);
        servers.push_back(std::move(s));
    }
    return servers;
}

void FakeTracker::SendWithoutEnd(kit::NetEndpoint& client)
{
    const auto& servers = m_script.servers;
    const uint16_t count = uint16_t(servers.size());
    std::vector<uint8_t> first = Answer(servers, servers.size(), count);
    // What follows the first list: more records, or the same batch with its header again.
    std::vector<uint8_t> more;
    if (m_script.quirk == Quirk::EndlessBatches) {
        more.assign(first.begin() + 6, first.end());
    } else {
        for (const FakeTrackerServer& s : servers) PutRecord(more, s);
    }
    if (m_script.quirk == Quirk::Trickles) {
        first.insert(first.end(), more.begin(), more.end());
        for (size_t i = 0; !m_stop; i = (i + 1) % first.size()) {
            if (client.Send(&first[i], 1) != 1) return;
            std::this_thread::sleep_for(m_script.trickle);
        }
        return;
    }
    if (client.Send(first.data(), first.size()) != ssize_t(first.size())) return;
    while (!m_stop && client.Send(more.data(), more.size()) == ssize_t(more.size())) {
    }
}

void FakeTracker::Serve()
{
    // Connections that must stay open (never answer, never close) are kept until the end.
    std::list<std::unique_ptr<kit::NetEndpoint>> held;
    while (!m_stop) {
        auto client = m_listener->Accept(std::chrono::milliseconds(-1));
        if (!client) return;
        uint8_t request[6] = {};
        size_t got = 0;
        while (got < sizeof request && client->WaitForData(std::chrono::seconds(5))) {
            const ssize_t n = client->Receive(request + got, sizeof request - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        {
            std::lock_guard guard(g_requestLock);
            m_lastRequest.assign(request, request + got);
        }
        const auto& servers = m_script.servers;
        std::vector<uint8_t> answer;
        switch (m_script.quirk) {
            case Quirk::NeverAnswers:
                held.push_back(std::move(client));
                continue;
            case Quirk::NotATracker:
                answer = {'H', 'T', 'T', 'P', '/', '1'};
                break;
            case Quirk::CountTooLarge:
                answer = Answer(servers, m_script.batchSize, uint16_t(servers.size() + 5));
                break;
            case Quirk::NameRunsPastTheEnd: {
                answer = Answer(servers, m_script.batchSize, uint16_t(servers.size() + 1));
                FakeTrackerServer last;
                last.name = "cut";
                std::vector<uint8_t> record;
                PutRecord(record, last);
                record[10] = 200;  // the name length: far more than follows
                answer.insert(answer.end(), record.begin(), record.end());
                break;
            }
            case Quirk::EndlessRecords:
            case Quirk::EndlessBatches:
            case Quirk::Trickles:
                SendWithoutEnd(*client);
                continue;
            case Quirk::None:
            case Quirk::NeverCloses:
                answer = Answer(servers, m_script.batchSize, uint16_t(servers.size()));
                break;
        }
        client->Send(answer.data(), answer.size());
        if (m_script.quirk == Quirk::NeverCloses) held.push_back(std::move(client));
    }
}

}  // namespace kobtest
