#include "transfer/TransferCodec.h"

#include "FakeTransferServer.h"

#include <gtest/gtest.h>

#include <string>

using hl::TransferCodec;
using test::FakeTransferServer;

namespace {

std::string Text(const hl::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The upload head written out field by field, as a server reads it.
std::string ExpectedHead(const std::string& type, const std::string& creator,
                         const std::string& name, const std::string& created,
                         const std::string& modified, uint32_t dataLength)
{
    const auto u32 = FakeTransferServer::U32;
    const auto u16 = FakeTransferServer::U16;
    return "FILP" + u16(1) + std::string(16, '\0') + u16(2) +                 //
           "INFO" + std::string(8, '\0') + u32(uint32_t(74 + name.size())) +  //
           "AMAC" + type + creator + u32(0) + std::string("\0\0\x01\0", 4) +  //
           std::string(32, '\0') + created + modified + u16(0) + u16(uint16_t(name.size())) + name +
           u16(0) + "DATA" + std::string(8, '\0') + u32(dataLength);
}

}  // namespace

TEST(TransferCodecTest, RequestCarriesReferenceAndLength)
{
    EXPECT_EQ(Text(TransferCodec::BuildRequest(0x01020304, 0)),
              std::string("HTXF\x01\x02\x03\x04\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(Text(TransferCodec::BuildRequest(7, 1133)),
              std::string("HTXF\0\0\0\x07\0\0\x04\x6D\0\0\0\0", 16));
}

TEST(TransferCodecTest, UploadHeadAnnouncesTwoForksAndDescribesTheFile)
{
    TransferCodec::UploadInfo info;
    info.type = kit::FourCC("TEXT");
    info.creator = kit::FourCC("ttxt");
    const std::string name("r\xE9sum\xE9.txt", 10);  // wire bytes, as field 201 carries them
    info.name = name;
    info.created = {2019, 0, 86400};
    info.modified = {2024, 0, 3600};
    const hl::Bytes head = TransferCodec::BuildUploadHead(info, 1000);
    ASSERT_EQ(head.size(), hl::UploadHeadSize(name.size()));
    EXPECT_EQ(head.size(), 24u + 16u + 84u + 16u);
    EXPECT_EQ(Text(head),
              ExpectedHead("TEXT", "ttxt", name, std::string("\x07\xE3\0\0\0\x01\x51\x80", 8),
                           std::string("\x07\xE8\0\0\0\0\x0E\x10", 8), 1000));
    EXPECT_EQ(Text(head).substr(head.size() - 4), std::string("\0\0\x03\xE8", 4));

    // The codes that say nothing still fill their four bytes; no dates are year 0.
    TransferCodec::UploadInfo bare;
    bare.type = kit::FourCC("BINA");
    bare.name = "x";
    EXPECT_EQ(Text(TransferCodec::BuildUploadHead(bare, 0)),
              ExpectedHead("BINA", "????", "x", std::string(8, '\0'), std::string(8, '\0'), 0));
}

TEST(TransferCodecTest, ParsesObjectStartAndForkHeaders)
{
    FakeTransferServer::ObjectSpec spec;
    spec.infoLength = 0x00012345;  // more than 16 bits: the whole word counts
    spec.forkCount = 3;
    const std::string start = FakeTransferServer::ObjectStart(spec);
    ASSERT_EQ(start.size(), TransferCodec::kObjectStartSize);
    const auto parsed = TransferCodec::ParseObjectStart(hl::AsBytes(start));
    EXPECT_EQ(parsed.magic, TransferCodec::kObjectMagic);
    EXPECT_EQ(parsed.version, 1);
    EXPECT_EQ(parsed.forkCount, 3);
    EXPECT_EQ(parsed.first.type, TransferCodec::kInfoFork);
    EXPECT_EQ(parsed.first.length, 0x00012345u);

    const std::string fork = FakeTransferServer::ForkHeader("MACR", 0xFFFFFFFF);
    const auto header = TransferCodec::ParseForkHeader(hl::AsBytes(fork));
    EXPECT_EQ(header.type, TransferCodec::kResourceFork);
    EXPECT_EQ(header.length, 0xFFFFFFFFu);
}
