#include "DemoTransfers.h"

#include "DemoWire.h"

#include "engine/ByteOrder.h"
#include "kit/NetEndpoint.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace demo {

namespace {

constexpr std::chrono::seconds kQuietLimit{30};
// Downloads go out at about 4 MiB a second, so that a large file shows its progress.
constexpr size_t kPiece = 64 * 1024;
constexpr std::chrono::milliseconds kPiecePause{16};
constexpr uint32_t kMaxInfoFork = 64 * 1024;

bool ReadExactly(kit::NetEndpoint& peer, void* buffer, size_t size)
{
    auto* at = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        if (!peer.WaitForData(kQuietLimit)) return false;
        const ssize_t n = peer.Receive(at, size);
        if (n <= 0) return false;
        at += n;
        size -= size_t(n);
    }
    return true;
}

bool Skip(kit::NetEndpoint& peer, uint64_t size)
{
    uint8_t buffer[16 * 1024];
    while (size > 0) {
        const size_t piece = size_t(std::min<uint64_t>(size, sizeof buffer));
        if (!ReadExactly(peer, buffer, piece)) return false;
        size -= piece;
    }
    return true;
}

std::string Code(std::span<const uint8_t> bytes, size_t at, const char* fallback)
{
    if (bytes.size() < at + 4) return fallback;
    return std::string(reinterpret_cast<const char*>(bytes.data() + at), 4);
}

}  // namespace

DemoTransfers::DemoTransfers(DemoFileTree& files) : m_files(files), m_random(std::random_device{}())
{
}

uint32_t DemoTransfers::Add(Pending pending)
{
    std::lock_guard guard(m_lock);
    const auto now = std::chrono::steady_clock::now();
    pending.offered = now;
    std::erase_if(m_pending,
                  [now](const auto& entry) { return now - entry.second.offered > kPendingLimit; });
    if (m_pending.size() >= kMaxPending) {
        const auto oldest = std::min_element(
            m_pending.begin(), m_pending.end(),
            [](const auto& a, const auto& b) { return a.second.offered < b.second.offered; });
        m_pending.erase(oldest);
    }
    uint32_t ref = 0;
    while (ref == 0 || m_pending.count(ref)) ref = m_random();
    m_pending.emplace(ref, std::move(pending));
    return ref;
}

std::optional<DemoTransfers::Pending> DemoTransfers::Take(uint32_t ref)
{
    std::lock_guard guard(m_lock);
    const auto it = m_pending.find(ref);
    if (it == m_pending.end()) return std::nullopt;
    Pending pending = std::move(it->second);
    m_pending.erase(it);
    return pending;
}

DemoTransfers::Grant DemoTransfers::OfferDownload(DemoFileTree::File file, uint32_t offset)
{
    const size_t size = file.data ? file.data->size() : 0;
    offset = uint32_t(std::min<size_t>(offset, size));
    const uint32_t remaining = uint32_t(size - offset);
    Grant grant;
    grant.transferSize = uint32_t(wire::ObjectHead(file, remaining).size()) + remaining;
    Pending pending;
    pending.download = true;
    pending.file = std::move(file);
    pending.offset = offset;
    grant.ref = Add(std::move(pending));
    return grant;
}

uint32_t DemoTransfers::OfferUpload(Levels folder, std::string name, uint64_t offset)
{
    Pending pending;
    pending.download = false;
    pending.file.name = std::move(name);
    pending.folder = std::move(folder);
    pending.offset = offset;
    return Add(std::move(pending));
}

void DemoTransfers::Serve(kit::NetEndpoint& peer)
{
    uint8_t request[16];
    if (!ReadExactly(peer, request, sizeof request)) return;
    const std::span<const uint8_t> bytes(request);
    if (Code(bytes, 0, "") != "HTXF") return;
    const std::optional<Pending> pending = Take(hl::GetU32(bytes, 4));
    if (!pending) {
        std::printf("transfer with an unknown reference refused\n");
        return;
    }
    if (pending->download) {
        SendFile(peer, *pending);
    } else {
        ReceiveFile(peer, *pending, hl::GetU32(bytes, 8));
    }
}

void DemoTransfers::SendFile(kit::NetEndpoint& peer, const Pending& pending)
{
    const std::string& data = *pending.file.data;
    const size_t offset = size_t(pending.offset);
    const std::string head = wire::ObjectHead(pending.file, uint32_t(data.size() - offset));
    if (peer.Send(head.data(), head.size()) != ssize_t(head.size())) return;
    for (size_t at = offset; at < data.size(); at += kPiece) {
        const size_t size = std::min(kPiece, data.size() - at);
        if (peer.Send(data.data() + at, size) != ssize_t(size)) {
            std::printf("download of %s broken off\n", pending.file.name.c_str());
            return;
        }
        if (at + size < data.size()) std::this_thread::sleep_for(kPiecePause);
    }
    std::printf("sent %s (%zu bytes)\n", pending.file.name.c_str(), data.size() - offset);
}

void DemoTransfers::ReceiveFile(kit::NetEndpoint& peer, const Pending& pending, uint32_t announced)
{
    const std::string& name = pending.file.name;
    uint8_t header[24];
    if (!ReadExactly(peer, header, sizeof header) || Code(header, 0, "") != "FILP") {
        std::printf("upload of %s: no file object\n", name.c_str());
        return;
    }
    const uint16_t forkCount = hl::GetU16(header, 22);
    uint64_t consumed = sizeof header;
    std::string type = "BINA", creator = "????", data;
    bool haveData = false;
    // A client may announce more forks than it sends; the length of its request says where
    // the object ends.
    for (uint16_t fork = 0; fork < forkCount && (announced == 0 || consumed < announced); ++fork) {
        uint8_t forkHeader[16];
        if (!ReadExactly(peer, forkHeader, sizeof forkHeader)) break;
        consumed += sizeof forkHeader;
        const std::string forkType = Code(forkHeader, 0, "");
        const uint32_t length = hl::GetU32(forkHeader, 12);
        consumed += length;
        if (forkType == "INFO" && length <= kMaxInfoFork) {
            std::string info(length, '\0');
            if (!ReadExactly(peer, info.data(), info.size())) break;
            type = Code(hl::AsBytes(info), 4, "BINA");
            creator = Code(hl::AsBytes(info), 8, "????");
        } else if (forkType == "DATA" && !haveData) {
            if (pending.offset + length > DemoFileTree::kMaxFileSize) {
                std::printf("upload of %s refused: %u bytes are too many\n", name.c_str(),
                            unsigned(length));
                return;
            }
            data.resize(length);
            if (!ReadExactly(peer, data.data(), data.size())) {
                std::printf("upload of %s broken off\n", name.c_str());
                return;
            }
            haveData = true;
        } else if (!Skip(peer, length)) {
            break;
        }
    }
    if (!haveData) {
        std::printf("upload of %s ended without its data\n", name.c_str());
        return;
    }
    const std::string refused =
        m_files.Store(pending.folder, name, pending.offset, data, type, creator);
    if (refused.empty()) {
        std::printf("received %s (%zu bytes)\n", name.c_str(), data.size());
    } else {
        std::printf("upload of %s not kept: %s\n", name.c_str(), refused.c_str());
    }
}

}  // namespace demo
