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

Bytes TransferCodec::BuildUploadHead(const UploadInfo& info, uint32_t dataLength)
{
    Bytes out;
    out.reserve(size_t(UploadHeadSize(info.name.size())));
    PutU32(out, kObjectMagic);
    PutU16(out, 1);  // version
    PutZeros(out, 16);
    PutU16(out, kUploadForkCount);

    PutU32(out, kInfoFork);
    PutZeros(out, 8);  // compression, reserved
    PutU32(out, uint32_t(InfoForkLength(info.name.size())));
    PutU32(out, kPlatform);
    PutU32(out, info.type);
    PutU32(out, info.creator);
    PutU32(out, 0);           // flags
    PutU32(out, 0x00000100);  // platform flags
    PutZeros(out, 32);
    AppendHotlineDate(out, info.created);
    AppendHotlineDate(out, info.modified);
    PutU16(out, 0);  // name script
    PutU16(out, uint16_t(info.name.size()));
    PutBytes(out, info.name);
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
