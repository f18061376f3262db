#include "FakeTransferService.h"

#include "engine/HLProtocol.h"
#include "kit/NetEndpoint.h"

#include <chrono>

namespace kobtest {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kWait = FakeHotlineConnection::kWait;

std::string U16(uint16_t v)
{
    return {char(v >> 8), char(v)};
}

std::string U32(uint32_t v)
{
    return U16(uint16_t(v >> 16)) + U16(uint16_t(v));
}

uint32_t GetU32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(bytes[at + i]);
    return v;
}

// Exactly `size` bytes, or nullopt when the peer closes or the time runs out first.
std::optional<std::string> ReadExactly(kit::NetEndpoint& peer, size_t size)
{
    std::string bytes;
    const auto deadline = Clock::now() + kWait;
    char buffer[16384];
    while (bytes.size() < size) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !peer.WaitForData(left)) return std::nullopt;
        const ssize_t n = peer.Receive(buffer, std::min(sizeof buffer, size - bytes.size()));
        if (n <= 0) return std::nullopt;
        bytes.append(buffer, size_t(n));
    }
    return bytes;
}

// Waits (bounded) until the peer closes its end; what it sends meanwhile is dropped.
void WaitForClose(kit::NetEndpoint& peer)
{
    const auto deadline = Clock::now() + kWait;
    char buffer[4096];
    while (Clock::now() < deadline) {
        if (!peer.WaitForData(std::chrono::milliseconds(50))) continue;
        if (peer.Receive(buffer, sizeof buffer) <= 0) return;
    }
}

uint16_t GetU16(const std::string& bytes, size_t at)
{
    return uint16_t((uint8_t(bytes[at]) << 8) | uint8_t(bytes[at + 1]));
}

// The resume record of a partial copy of `held` bytes.
std::string ResumeRecord(uint32_t held)
{
    return "RFLT" + U16(1) + std::string(34, '\0') + U16(2) + "DATA" + U32(held) +
           std::string(8, '\0') + "MACR" + U32(0) + std::string(8, '\0');
}

bool SendAll(kit::NetEndpoint& peer, const std::string& bytes)
{
    return peer.Send(bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// The "DATA" fork of a flattened object; nullopt when the object is no object.
std::optional<std::string> DataFork(const std::string& object)
{
    if (object.size() < 24 || object.substr(0, 4) != "FILP") return std::nullopt;
    const uint16_t forks = GetU16(object, 22);
    size_t at = 24;
    for (uint16_t fork = 0; fork < forks; ++fork) {
        if (at + 16 > object.size()) return std::nullopt;
        const uint32_t length = GetU32(object, at + 12);
        if (at + 16 + length > object.size()) return std::nullopt;
        if (object.substr(at, 4) == "DATA") return object.substr(at + 16, length);
        at += 16 + length;
    }
    return std::nullopt;
}

// The 8-byte date the demo files carry: 2001, second 0.
const std::string kDate("\x07\xD1\0\0\0\0\0\0", 8);

}  // namespace

FakeTransferService::FakeTransferService(FakeHotlineServer& server, FakeTransferQuirks quirks)
    : m_server(server), m_quirks(quirks)
{
}

void FakeTransferService::AddFile(const std::string& name, std::string data)
{
    std::lock_guard guard(m_lock);
    m_files[name] = std::move(data);
}

void FakeTransferService::AddPartial(const std::string& name, std::string data)
{
    std::lock_guard guard(m_lock);
    m_partials[name] = std::move(data);
}

std::optional<std::string> FakeTransferService::File(const std::string& name) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_files.find(name);
    if (found == m_files.end()) return std::nullopt;
    return found->second;
}

std::set<std::string> FakeTransferService::Folders() const
{
    std::lock_guard guard(m_lock);
    return m_folders;
}

void FakeTransferService::HoldAtItem(size_t index)
{
    std::lock_guard guard(m_lock);
    m_holdAt = index;
}

bool FakeTransferService::WaitUntilHeld(std::chrono::milliseconds limit)
{
    std::unique_lock guard(m_heldLock);
    return m_heldChanged.wait_for(guard, limit, [this] { return m_held; });
}

void FakeTransferService::AddInteger(WireBuilder& reply, uint16_t id, uint64_t value) const
{
    int width = m_quirks.integerWidth;
    if (width == 0) width = value <= 0xFFFF ? 2 : value <= 0xFFFFFFFF ? 4 : 8;
    if (width == 2) reply.AddInt16(id, uint16_t(value));
    if (width == 4) reply.AddInt32(id, uint32_t(value));
    if (width == 8) reply.AddInt64(id, value);
}

FakeTransferService::Outcome FakeTransferService::Serve(
    FakeHotlineConnection& client, const FakeHotlineConnection::Transaction& request)
{
    return Serve(request, [&client](const WireBuilder& reply) { return client.Send(reply); });
}

FakeTransferService::Outcome FakeTransferService::Serve(
    const FakeHotlineConnection::Transaction& request, const Sender& send)
{
    std::lock_guard guard(m_lock);
    if (request.Type() == hl::TRAN_FILE_GET) return ServeDownload(request, send);
    if (request.Type() == hl::TRAN_FILE_PUT) return ServeUpload(request, send);
    if (request.Type() == hl::TRAN_FOLDER_PUT) return ServeFolderUpload(request, send);
    return {};
}

std::string FakeTransferService::DownloadObject(const std::string& name, const std::string& data,
                                                uint32_t offset) const
{
    const std::string info = "AMACBINA????" + U32(0) + U32(0x100) + std::string(32, '\0') + kDate +
                             kDate + U16(0) + U16(uint16_t(name.size())) + name + U16(0);
    const uint32_t rest = uint32_t(data.size() - offset);
    const uint32_t forkLength =
        m_quirks.wholeLengthOnResume && offset > 0 ? uint32_t(data.size()) : rest;
    return "FILP" + U16(1) + std::string(16, '\0') + U16(2) +                   //
           "INFO" + std::string(8, '\0') + U32(uint32_t(info.size())) + info +  //
           "DATA" + std::string(8, '\0') + U32(forkLength) + data.substr(offset);
}

FakeTransferService::Outcome FakeTransferService::ServeDownload(
    const FakeHotlineConnection::Transaction& request, const Sender& send)
{
    Outcome outcome;
    const WireFields fields = request.Fields();
    const std::string name = fields.Text(hl::FIELD_FILE_NAME);
    const auto file = m_files.find(name);
    outcome.answered = true;
    if (file == m_files.end()) {
        send(FakeHotlineConnection::Reply(request.Id(), 1)
                 .AddText(hl::FIELD_ERROR_TEXT, "There is no such file."));
        return outcome;
    }
    uint32_t offset = 0;
    // The resume record's data fork offset sits at bytes 46 to 49.
    if (const WireField* resume = fields.Find(hl::FIELD_RESUME_DATA);
        resume && resume->data.size() >= 50) {
        offset = GetU32(std::string(resume->data.begin(), resume->data.end()), 46);
    }
    if (offset > file->second.size()) offset = uint32_t(file->second.size());
    const bool preview = m_quirks.previews && fields.Integer(hl::FIELD_TRANSFER_OPTIONS, 0) ==
                                                  hl::kTransferOptionPreview;
    const std::string object = preview ? file->second : DownloadObject(name, file->second, offset);
    const uint32_t ref = m_nextRef++;
    auto reply = FakeHotlineConnection::Reply(request.Id());
    AddInteger(reply, hl::FIELD_TRANSFER_REF, ref);
    AddInteger(reply, hl::FIELD_TRANSFER_SIZE, object.size());
    if (m_quirks.sendFileSize) {
        const size_t size = file->second.size();
        AddInteger(reply, hl::FIELD_FILE_SIZE,
                   m_quirks.fileSizeIsRestOnResume ? size - offset : size);
    }
    if (!send(reply)) return outcome;
    outcome.granted = true;

    auto peer = m_server.AcceptTransfer();
    if (!peer) return outcome;
    const auto head = ReadExactly(*peer, 16);
    if (!head || head->substr(0, 4) != "HTXF" || GetU32(*head, 4) != ref) return outcome;
    const std::string sent = preview ? object + "MACR" + std::string(12, '\0') : object;
    if (peer->Send(sent.data(), sent.size()) != ssize_t(sent.size())) return outcome;
    // The connection stays open until the client has taken it all and closes.
    WaitForClose(*peer);
    outcome.served = true;
    return outcome;
}

FakeTransferService::Outcome FakeTransferService::ServeUpload(
    const FakeHotlineConnection::Transaction& request, const Sender& send)
{
    Outcome outcome;
    const WireFields fields = request.Fields();
    const std::string name = fields.Text(hl::FIELD_FILE_NAME);
    const bool resume = m_quirks.anyOptionMeansResume
                            ? fields.Has(hl::FIELD_TRANSFER_OPTIONS)
                            : fields.Integer(hl::FIELD_TRANSFER_OPTIONS, 0) != 0;
    const auto partial = m_partials.find(name);
    if (resume && partial == m_partials.end() && m_quirks.anyOptionMeansResume) {
        // It looks for the partial copy, finds none, and says nothing at all.
        return outcome;
    }
    outcome.answered = true;
    if (m_quirks.refuseExisting && m_files.count(name) != 0) {
        send(FakeHotlineConnection::Reply(request.Id(), 1)
                 .AddText(hl::FIELD_ERROR_TEXT, kExistsText));
        return outcome;
    }
    const bool goOn = resume && partial != m_partials.end();
    const uint32_t ref = m_nextRef++;
    auto reply = FakeHotlineConnection::Reply(request.Id());
    AddInteger(reply, hl::FIELD_TRANSFER_REF, ref);
    if (goOn) {
        reply.AddText(hl::FIELD_RESUME_DATA, ResumeRecord(uint32_t(partial->second.size())));
    }
    if (!send(reply)) return outcome;
    outcome.granted = true;

    auto peer = m_server.AcceptTransfer();
    if (!peer) return outcome;
    Upload upload;
    const auto head = ReadExactly(*peer, 16 + 24);
    if (!head || head->substr(0, 4) != "HTXF" || head->substr(16, 4) != "FILP") return outcome;
    upload.request = head->substr(0, 16);
    upload.forkCount = uint16_t((uint8_t((*head)[38]) << 8) | uint8_t((*head)[39]));
    outcome.served = true;
    bool haveData = false;
    for (uint16_t fork = 0; fork < upload.forkCount; ++fork) {
        // A server that stops at the data never looks for the forks announced after it.
        if (haveData && !m_quirks.readAnnouncedForks) break;
        const auto header = ReadExactly(*peer, 16);
        if (!header) break;
        const auto body = ReadExactly(*peer, GetU32(*header, 12));
        if (!body) break;
        const std::string type = header->substr(0, 4);
        if (type == "INFO") upload.info = *body;
        if (type == "DATA") {
            upload.data = *body;
            haveData = true;
        }
        if (fork + 1 == upload.forkCount) upload.complete = haveData;
    }
    if (!m_quirks.readAnnouncedForks) upload.complete = haveData;
    // "AMAC", type, creator, flags, platform flags, 32 reserved, the dates, script, name.
    const std::string& info = upload.info;
    if (info.size() >= 72) {
        upload.type = info.substr(4, 4);
        upload.creator = info.substr(8, 4);
        upload.created.assign(info.begin() + 52, info.begin() + 60);
        upload.modified.assign(info.begin() + 60, info.begin() + 68);
        const size_t length = (uint8_t(info[70]) << 8) | uint8_t(info[71]);
        upload.name = info.substr(72, length);
    }
    if (upload.complete) {
        m_files[name] = (goOn ? partial->second : std::string()) + upload.data;
        if (goOn) m_partials.erase(name);
    }
    WaitForClose(*peer);
    outcome.upload = std::move(upload);
    return outcome;
}

FakeTransferService::Outcome FakeTransferService::ServeFolderUpload(
    const FakeHotlineConnection::Transaction& request, const Sender& send)
{
    Outcome outcome;
    const WireFields fields = request.Fields();
    const std::string folder = fields.Text(hl::FIELD_FILE_NAME);
    const auto items = uint32_t(fields.Integer(hl::FIELD_FOLDER_ITEM_COUNT, 0));
    outcome.answered = true;
    if (m_quirks.refuseExisting && m_folders.count(folder) != 0) {
        send(FakeHotlineConnection::Reply(request.Id(), 1)
                 .AddText(hl::FIELD_ERROR_TEXT, kExistsText));
        return outcome;
    }
    const uint32_t ref = m_nextRef++;
    auto reply = FakeHotlineConnection::Reply(request.Id());
    AddInteger(reply, hl::FIELD_TRANSFER_REF, ref);
    if (!send(reply)) return outcome;
    outcome.granted = true;
    m_folders.insert(folder);
    outcome.folderUpload = ServeFolderTransfer(ref, folder, items);
    outcome.served = outcome.folderUpload.has_value();
    return outcome;
}

std::optional<FakeTransferService::FolderUpload> FakeTransferService::ServeFolderTransfer(
    uint32_t ref, const std::string& folder, uint32_t itemCount)
{
    auto peer = m_server.AcceptTransfer();
    if (!peer) return std::nullopt;
    FolderUpload upload;
    const auto head = ReadExactly(*peer, 16);
    if (!head || head->substr(0, 4) != "HTXF" || GetU32(*head, 4) != ref ||
        GetU16(*head, 12) != 1) {
        return std::nullopt;
    }
    upload.request = *head;
    // The first "next file" asks for the first item.
    if (!SendAll(*peer, U16(3))) return upload;
    size_t index = 0;
    while (index < itemCount && ServeFolderItem(*peer, folder, index, &upload)) ++index;
    WaitForClose(*peer);
    upload.complete = index == itemCount;
    return upload;
}

bool FakeTransferService::ServeFolderItem(kit::NetEndpoint& peer, const std::string& folder,
                                          size_t index, FolderUpload* upload)
{
    const auto size = ReadExactly(peer, 2);
    const auto body = size ? ReadExactly(peer, GetU16(*size, 0)) : std::nullopt;
    if (!body || body->size() < 4) return false;
    const bool isFolder = GetU16(*body, 0) == 1;
    std::string path = folder;
    size_t at = 4;
    for (uint16_t level = 0, count = GetU16(*body, 2); level < count; ++level) {
        if (at + 3 > body->size()) return false;
        const size_t length = uint8_t((*body)[at + 2]);
        path += "/" + body->substr(at + 3, length);
        at += 3 + length;
    }
    upload->items.push_back(path + (isFolder ? "/" : ""));
    if (m_holdAt == index) {
        {
            std::lock_guard guard(m_heldLock);
            m_held = true;
        }
        m_heldChanged.notify_all();
        return false;
    }
    if (isFolder) {
        m_folders.insert(path);
        return SendAll(peer, U16(3));
    }
    if (m_files.count(path) != 0) {
        upload->skipped.push_back(path);
        return SendAll(peer, U16(3));
    }
    const auto partial = m_partials.find(path);
    const uint32_t held = partial == m_partials.end() ? 0 : uint32_t(partial->second.size());
    if (held > 0) {
        const std::string record = ResumeRecord(held);
        upload->resumedAt[path] = held;
        if (!SendAll(peer, U16(2) + U16(uint16_t(record.size())) + record)) return false;
    } else if (!SendAll(peer, U16(1))) {
        return false;
    }
    const auto length = ReadExactly(peer, 4);
    const auto object = length ? ReadExactly(peer, GetU32(*length, 0)) : std::nullopt;
    const auto data = object ? DataFork(*object) : std::nullopt;
    if (!data) return false;
    upload->sent[path] = *data;
    m_files[path] = (held > 0 ? partial->second : std::string()) + *data;
    if (held > 0) m_partials.erase(partial);
    return SendAll(peer, U16(3));
}

}  // namespace kobtest
