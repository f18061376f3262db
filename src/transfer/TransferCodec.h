#pragma once

// The bytes of a transfer connection: the "HTXF" request that opens it, and the flattened file
// object that follows (its 24-byte header, 16-byte fork headers and "INFO" fork). Pure
// functions over bytes, no sockets. All integers are big-endian.
//
// WARNING: these layouts are what servers read and send; never change a size or an offset.

#include "engine/ByteOrder.h"
#include "kit/FourCC.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace hl {

class TransferCodec {
public:
    static constexpr size_t kRequestSize = 16;
    static constexpr size_t kObjectHeaderSize = 24;
    static constexpr size_t kForkHeaderSize = 16;
    // What a download reads first: the object header and the first fork header.
    static constexpr size_t kObjectStartSize = kObjectHeaderSize + kForkHeaderSize;
    // What an upload sends after the request: object header, "INFO" fork, "DATA" fork header.
    static constexpr size_t kUploadHeadSize = 133;
    static constexpr uint32_t kUploadInfoLength = 77;

    static constexpr uint32_t kRequestMagic = kit::FourCC("HTXF");
    static constexpr uint32_t kObjectMagic = kit::FourCC("FILP");
    static constexpr uint32_t kInfoFork = kit::FourCC("INFO");
    static constexpr uint32_t kDataFork = kit::FourCC("DATA");
    static constexpr uint32_t kResourceFork = kit::FourCC("MACR");

    struct ForkHeader {
        uint32_t type = 0;
        uint32_t compression = 0;
        uint32_t length = 0;  // bytes of fork data that follow the header
    };

    struct ObjectStart {
        uint32_t magic = 0;  // "FILP" in a well-formed object
        uint16_t version = 0;
        uint16_t forkCount = 0;
        ForkHeader first;
    };

    // "HTXF", the reference number, `length` (0 for a download; for an upload the bytes that
    // follow the request), zero.
    static Bytes BuildRequest(uint32_t ref, uint32_t length);

    // The upload's fixed object head: three forks announced, an "INFO" fork of 77 bytes naming
    // "kob" with the given type code and creator "????", then the "DATA" fork header with
    // `dataLength`.
    static Bytes BuildUploadHead(uint32_t typeCode, uint32_t dataLength);

    // `bytes` must hold at least kObjectStartSize bytes.
    static ObjectStart ParseObjectStart(std::span<const uint8_t> bytes);
    // `bytes` must hold at least kForkHeaderSize bytes.
    static ForkHeader ParseForkHeader(std::span<const uint8_t> bytes);
};

}  // namespace hl
