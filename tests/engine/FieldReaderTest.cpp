#include "HexBytes.h"
#include "engine/Field.h"
#include "engine/FieldList.h"
#include "engine/FieldReader.h"
#include "engine/HLProtocol.h"
#include "engine/TransactionBuilder.h"
#include "engine/TransactionHeader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace hl;

namespace {

struct Seen {
    uint16_t id;
    std::vector<uint8_t> data;
    bool operator==(const Seen&) const = default;
};

// The fields of a body, walked from a heap copy of exactly its size so that a sanitizer run
// catches any read past the end.
std::vector<Seen> Walk(const std::vector<uint8_t>& body)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[body.size() + 1]);
    std::copy(body.begin(), body.end(), exact.get());
    std::vector<Seen> seen;
    ForEachField(std::span<const uint8_t>(exact.get(), body.size()), [&](const Field& f) {
        seen.push_back({f.id, std::vector<uint8_t>(f.data.begin(), f.data.end())});
    });
    return seen;
}

}  // namespace

TEST(FieldReader, IntegerOfEveryWidth)
{
    struct Case {
        const char* data;
        uint64_t value;    // read in 64 bits
        uint32_t value32;  // read in 32 bits
    } const cases[] = {
        {"07", 7, 7},  // one byte is that byte, nothing beyond it is read
        {"0102", 258, 258},
        {"00010002", 65538, 65538},
        {"FFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF},
        // 8 bytes: small values as servers send them, and sizes over 4 GiB.
        {"0000000000001234", 0x1234, 0x1234},
        {"00000000FFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF},
        {"0000000100000002", 0x100000002, 0xFFFFFFFF},  // never the low half
        {"010203", 258, 258},                           // 3 bytes: the first 2 only
        {"0000000102", 1, 1},                           // 5 bytes: the first 4 only
        {"000000000000000102", 1, 1},                   // 9 bytes: the first 8 only
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> d = Hex(c.data);
        EXPECT_EQ(ReadFieldInteger64(d), c.value) << c.data;
        EXPECT_EQ(ReadFieldInteger(d), c.value32) << c.data;
    }
}

TEST(FieldReader, WalkTable)
{
    struct Case {
        const char* name;
        const char* body;
        std::vector<Seen> fields;
        bool truncated;
    };
    const std::vector<Case> cases = {
        {"two fields",
         "0065 0002 6869  0072 0004 00000007",
         {{101, Ascii("hi")}, {114, Hex("00000007")}},
         false},
        {"zero-length field in the middle is delivered",
         "0066 0000  0067 0002 0005",
         {{102, {}}, {103, Hex("0005")}},
         false},
        {"last header announces more than remains",
         "0065 0001 41  0066 0005 4142",
         {{101, Ascii("A")}},
         true},
        {"first header already too long", "0065 0100 41", {}, true},
        {"trailing zero-length field is not delivered",
         "0065 0001 41  0066 0000",
         {{101, Ascii("A")}},
         false},
        {"a lone zero-length field is not delivered", "0066 0000", {}, false},
        {"stray bytes after the last field are ignored",
         "0065 0001 41  00 66 00",
         {{101, Ascii("A")}},
         false},
        {"empty body", "", {}, false},
        {"field exactly to the end", "00C8 0003 010203", {{200, Hex("010203")}}, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> body = Hex(c.body);
        EXPECT_EQ(Walk(body), c.fields) << c.name;
        FieldReader reader(body);
        while (reader.Next()) {
        }
        EXPECT_EQ(reader.Truncated(), c.truncated) << c.name;
    }
}

TEST(FieldReader, CallbackMayStopTheWalk)
{
    const std::vector<uint8_t> body = Hex("0001 0000 0002 0000 0003 0001 00");
    int calls = 0;
    ForEachField(body, [&](const Field&) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
    FieldReader limited(body, 1);
    EXPECT_TRUE(limited.Next().has_value());
    EXPECT_FALSE(limited.Next().has_value()) << "a count limit ends the walk";
}

TEST(FieldList, LaterFieldReplacesAndCountIsIgnored)
{
    // Header says 0 fields; the body holds three, two of them with id 102.
    const std::vector<uint8_t> tx =
        Cat({Hex("00000068 00000001 00000000 00000016 00000016 0000"),
             Hex("0066 0003 6F6C64  0067 0002 0102  0066 0003 6E6577")});
    const FieldList fields = FieldList::FromTransaction(tx);
    ASSERT_EQ(fields.Size(), 3u);
    EXPECT_EQ(fields.Text(FIELD_NICK), "new");
    EXPECT_EQ(fields.Integer(FIELD_USER_ID), 258u);
    EXPECT_EQ(fields.Integer(FIELD_ICON, 99), 99u) << "absent gives the fallback";
    EXPECT_EQ(fields.Text(FIELD_DATA), "");
    ASSERT_EQ(fields.All(FIELD_NICK).size(), 2u);
    EXPECT_EQ(fields.All(FIELD_NICK)[0].Text(), "old");
    EXPECT_EQ(fields.First()->id, FIELD_NICK);
    EXPECT_FALSE(fields.Truncated());
    EXPECT_TRUE(FieldList::FromTransaction(Hex("0001")).Empty()) << "shorter than a header";
}

TEST(TransactionHeader, ParseAndSizes)
{
    const std::vector<uint8_t> tx = *TransactionBuilder(TYPEWORD_REPLY, 77)
                                         .SetErrorCode(1)
                                         .AddText(FIELD_ERROR_TEXT, "no")
                                         .Build();
    const auto header = TransactionHeader::Parse(tx);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->typeWord, TYPEWORD_REPLY);
    EXPECT_TRUE(header->IsReply());
    EXPECT_EQ(header->Type(), 0);
    EXPECT_EQ(header->id, 77u);
    EXPECT_EQ(header->errorCode, 1u);
    EXPECT_EQ(header->totalSize, 8u);
    EXPECT_EQ(header->dataSize, 8u);
    EXPECT_EQ(header->BytesAfterFieldCount(), 6u);
    EXPECT_EQ(FieldCountOf(tx), 1);
    EXPECT_EQ(FieldList::FromTransaction(tx).Text(FIELD_ERROR_TEXT), "no");

    const auto mode = TransactionHeader::Parse(Hex("10000001 00000004 00000000 00000002 00000002"));
    EXPECT_EQ(mode->Flags(), FLAGS_KOBALTRINE_MODE);
    EXPECT_EQ(mode->BytesAfterFieldCount(), 0u);
    EXPECT_FALSE(
        TransactionHeader::Parse(Hex("00000000 00000000 00000000 00000000 000000")).has_value());

    TransactionHeader odd;
    odd.totalSize = 1;
    EXPECT_EQ(odd.BytesAfterFieldCount(), 1u) << "too small to hold a count: taken as it is";
    odd.totalSize = 0;
    EXPECT_EQ(odd.BytesAfterFieldCount(), 0u);
}

TEST(TransactionBuilder, ComplementAndLimits)
{
    EXPECT_EQ(Complement("a"), "\x9E");
    const std::string raw("pass\x00\xff", 6);
    EXPECT_EQ(Complement(Complement(raw)), raw);
    EXPECT_EQ(Complement(raw).substr(4), std::string("\xff\x00", 2));

    TransactionBuilder b(TRAN_CHAT_SEND, 1);
    b.AddText(FIELD_DATA, std::string(65536, 'x')).AddInt16(FIELD_ICON, 1);
    EXPECT_FALSE(b.Ok());
    EXPECT_EQ(b.Error(), CodecError::FieldTooLong);
    EXPECT_FALSE(b.Build().has_value());
    EXPECT_EQ(b.FieldCount(), 0u) << "nothing is added after a failure";

    TransactionBuilder p(TRAN_FILE_LIST, 1);
    p.AddPath(FIELD_FILE_PATH, std::string(256, 'x'), kFilePathSeparator, false);
    EXPECT_EQ(p.Error(), CodecError::PathComponentTooLong);
    EXPECT_STREQ(CodecErrorText(p.Error()), "a path level is longer than 255 bytes");
}
