#include "transfer/TransferCodec.h"

namespace hl {

namespace {

void PutZeros(Bytes& out, size_t count)
{
    out.insert(out.end(), count, 0);
}

}  // namespace

Bytes TransferCodec::BuildRequest(uint32_t ref, uint32_t length)
{
    Bytes out;
    out.reserve(kRequestSize);
    PutU32(out, kRequestMagic);
    PutU32(out, ref);
    PutU32(out, length);
    PutU32(out, 0);
    return out;
}

Bytes TransferCodec::BuildUploadHead(uint32_t typeCode, uint32_t dataLength)
{
    // The date record the head has always carried: base year 7, nothing else.
    static constexpr uint8_t kFixedDate[8] = {0x07, 0, 0, 0, 0, 0, 0, 0};

    Bytes out;
    out.reserve(kUploadHeadSize);
    PutU32(out, kObjectMagic);
    PutU16(out, 1);  // version
    PutZeros(out, 16);
    // Three forks are announced although only two follow; servers expect this head as it is.
    PutU16(out, 3);

    PutU32(out, kInfoFork);
    PutZeros(out, 8);  // compression, reserved
    PutU32(out, kUploadInfoLength);
    PutU32(out, kit::FourCC("AMAC"));
    PutU32(out, typeCode);
    PutU32(out, kit::FourCC("????"));
    PutU32(out, 0);           // flags
    PutU32(out, 0x00000100);  // platform flags
    PutZeros(out, 32);
    PutBytes(out, std::span<const uint8_t>(kFixedDate));  // created
    PutBytes(out, std::span<const uint8_t>(kFixedDate));  // modified
    PutU16(out, 0);                                       // name script
    // The real name travels in the upload request; the object carries a fixed one.
    PutU16(out, 3);
    PutBytes(out, std::string_view("kob"));
    PutU16(out, 0);  // comment length

    PutU32(out, kDataFork);
    PutZeros(out, 8);
    PutU32(out, dataLength);
    return out;
}

TransferCodec::ObjectStart TransferCodec::ParseObjectStart(std::span<const uint8_t> bytes)
{
    ObjectStart start;
    start.magic = GetU32(bytes, 0);
    start.version = GetU16(bytes, 4);
    start.forkCount = GetU16(bytes, 22);
    start.first = ParseForkHeader(bytes.subspan(kObjectHeaderSize));
    return start;
}

TransferCodec::ForkHeader TransferCodec::ParseForkHeader(std::span<const uint8_t> bytes)
{
    ForkHeader fork;
    fork.type = GetU32(bytes, 0);
    fork.compression = GetU32(bytes, 4);
    fork.length = GetU32(bytes, 12);
    return fork;
}

}  // namespace hl
