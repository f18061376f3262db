#pragma once

#include "engine/EngineContext.h"
#include "engine/FileMessages.h"

#include <cstdint>
#include <list>
#include <span>
#include <string>

namespace hl {

// Previews of files: the request (202 with the preview option), its grant, and its refusal or
// silence, each handed to the application with the asker's token. No alert is raised: the one
// who asked shows what became of it. The bytes come over the transfer port (MemoryDownloadJob).
class PreviewHandler {
public:
    // A preview request still unanswered after this long is given up.
    static constexpr int64_t kReplyLimitSeconds = 30;

    explicit PreviewHandler(EngineContext context) : m_context(context) {}

    void Request(const PreviewGet& command);
    void ReceiveGrant(std::span<const uint8_t> transaction);
    // The server refused request `id` with this text.
    void Refused(uint32_t id, const std::string& text);
    void Expire();
    // The connection ended: every preview still waiting hears so. Under the list lock.
    void Clear();
    void Drop(const HLTASK& task);
    size_t PendingCount() const;
    bool IsPending(uint32_t id) const;

private:
    struct Pending {
        uint32_t id;
        uint32_t token;
        int64_t sentAt;
    };
    std::optional<Pending> Take(uint32_t id);
    void Fail(uint32_t token, std::string text) const;

    EngineContext m_context;
    std::list<Pending> m_pending;
};

}  // namespace hl
