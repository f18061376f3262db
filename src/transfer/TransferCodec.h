#pragma once

// The bytes of a transfer connection: the "HTXF" request that opens it, and the flattened file
// object that follows (its 24-byte header, 16-byte fork headers and "INFO" fork). Pure
// functions over bytes, no sockets. All integers are big-endian.
//
// WARNING: these layouts are what servers read and send; never change a size or an offset.

#include "engine/ByteOrder.h"
#include "engine/Records.h"
#include "kit/FourCC.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace hl {

class TransferCodec {
public:
    static constexpr size_t kRequestSize = 16;
    static constexpr size_t kObjectHeaderSize = 24;
    static constexpr size_t kForkHeaderSize = 16;
    // What a download reads first: the object header and the first fork header.
    static constexpr size_t kObjectStartSize = kObjectHeaderSize + kForkHeaderSize;
    // An upload announces exactly the forks it sends.
    static constexpr uint16_t kUploadForkCount = 2;

    static constexpr uint32_t kRequestMagic = kit::FourCC("HTXF");
    static constexpr uint32_t kObjectMagic = kit::FourCC("FILP");
    static constexpr uint32_t kInfoFork = kit::FourCC("INFO");
    static constexpr uint32_t kDataFork = kit::FourCC("DATA");
    static constexpr uint32_t kResourceFork = kit::FourCC("MACR");
    static constexpr uint32_t kPlatform = kit::FourCC("AMAC");
    // The creator code of a file no application claims.
    static constexpr uint32_t kUnknownCreator = kit::FourCC("????");

    // What an upload's "INFO" fork says of the file.
    struct UploadInfo {
        uint32_t type = 0;
        uint32_t creator = kUnknownCreator;
        std::string_view name;  // the same bytes as the request's field 201
        HotlineDate created;
        HotlineDate modified;
    };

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

    // Everything an upload sends before the data: the object header announcing two forks, the
    // "INFO" fork with the file's name, codes and dates, then the "DATA" fork header with
    // `dataLength`. UploadHeadSize(info.name.size()) bytes (Records.h).
    static Bytes BuildUploadHead(const UploadInfo& info, uint32_t dataLength);

    // `bytes` must hold at least kObjectStartSize bytes.
    static ObjectStart ParseObjectStart(std::span<const uint8_t> bytes);
    // `bytes` must hold at least kForkHeaderSize bytes.
    static ForkHeader ParseForkHeader(std::span<const uint8_t> bytes);
};

}  // namespace hl
