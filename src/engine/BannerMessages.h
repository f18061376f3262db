#pragma once

// Typed bodies of the server's banner: the offer a server pushes (122), the command that asks
// for it (212) and the grant of its transfer. The bytes come over the transfer port
// (transfer/BannerJob).

#include <cstdint>
#include <string>

namespace hl {

struct BannerOffer {   // MSG_BANNER_OFFERED
    std::string kind;  // what the server says it is ("JPEG", "GIF "...); the bytes decide
    std::string url;   // where a click on it goes: http or https only, else empty
};

// MSG_BANNER_GET takes no body.

struct BannerGrant {  // MSG_BANNER_GRANTED
    uint32_t ref = 0;
    uint32_t size = 0;  // bytes the server will send
    std::string address;
    uint16_t port = 0;  // the control connection's; the transfer uses port + 1
    std::string tlsFingerprint;
};

}  // namespace hl
