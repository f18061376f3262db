#pragma once

#include "engine/EngineContext.h"

#include <span>

namespace hl {

// The server's banner: its offer (122) is passed on, a request for it (212) is sent when the
// application asks, and the reply's reference and size go to the application, which fetches
// the bytes over the transfer port. Nothing of it ever raises an alert.
class BannerHandler {
public:
    explicit BannerHandler(EngineContext context) : m_context(context) {}

    void ReceiveOffer(std::span<const uint8_t> transaction);
    void Request();
    void ReceiveGrant(std::span<const uint8_t> transaction);

private:
    EngineContext m_context;
};

}  // namespace hl
