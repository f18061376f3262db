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
std::string ExpectedHead(const std::string& type, uint32_t dataLength)
{
    const auto u32 = FakeTransferServer::U32;
    const auto u16 = FakeTransferServer::U16;
    const std::string date("\x07\0\0\0\0\0\0\0", 8);
    return "FILP" + u16(1) + std::string(16, '\0') + u16(3) +                //
           "INFO" + std::string(8, '\0') + u32(77) +                         //
           "AMAC" + type + "????" + u32(0) + std::string("\0\0\x01\0", 4) +  //
           std::string(32, '\0') + date + date + u16(0) + u16(3) + "kob" + u16(0) + "DATA" +
           std::string(8, '\0') + u32(dataLength);
}

}  // namespace

TEST(TransferCodecTest, RequestCarriesReferenceAndLength)
{
    EXPECT_EQ(Text(TransferCodec::BuildRequest(0x01020304, 0)),
              std::string("HTXF\x01\x02\x03\x04\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(Text(TransferCodec::BuildRequest(7, 1133)),
              std::string("HTXF\0\0\0\x07\0\0\x04\x6D\0\0\0\0", 16));
}

TEST(TransferCodecTest, UploadHeadIsTheFixedObjectWithTypeAndLength)
{
    const hl::Bytes head = TransferCodec::BuildUploadHead(kit::FourCC("TEXT"), 1000);
    ASSERT_EQ(head.size(), TransferCodec::kUploadHeadSize);
    EXPECT_EQ(Text(head), ExpectedHead("TEXT", 1000));
    EXPECT_EQ(Text(head).substr(129), std::string("\0\0\x03\xE8", 4));
    EXPECT_EQ(Text(TransferCodec::BuildUploadHead(kit::FourCC("BINA"), 0)),
              ExpectedHead("BINA", 0));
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
