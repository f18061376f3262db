#include "engine/TransactionCutter.h"

#include "engine/HLProtocol.h"

#include <gtest/gtest.h>

#include <vector>

using hl::TransactionCutter;
using Kind = hl::TransactionCutter::Cut::Kind;

namespace {

// A received transaction: the 20-byte header with this total size, then `body` bytes (the
// field count included).
std::vector<uint8_t> Transaction(uint32_t totalSize, size_t body, uint32_t id = 7)
{
    std::vector<uint8_t> t(20 + body, 0xAB);
    const auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) t[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    put(0, 0x00010000);
    put(4, id);
    put(8, 0);
    put(12, totalSize);
    put(16, totalSize);
    return t;
}

TEST(TransactionCutterTest, CutsWholeTransactionsAndAsksForTheRest)
{
    struct Case {
        const char* what;
        uint32_t totalSize;
        size_t have;  // bytes gathered so far
        Kind kind;
        size_t size;
    } const cases[] = {
        {"nothing yet", 10, 0, Kind::NeedMore, 22},
        {"part of the header", 10, 21, Kind::NeedMore, 22},
        {"header, part of the body", 10, 25, Kind::NeedMore, 30},
        {"exactly one", 10, 30, Kind::Whole, 30},
        {"one and the start of the next", 10, 40, Kind::Whole, 30},
        {"no fields: the count only", 2, 22, Kind::Whole, 22},
        // A total below the field count's two bytes is taken as it stands.
        {"total of one", 1, 23, Kind::Whole, 23},
        {"total of zero", 0, 22, Kind::Whole, 22},
        {"largest accepted body", hl::kMaxTransactionBody + 2, 22, Kind::NeedMore,
         22 + hl::kMaxTransactionBody},
        {"one byte over", hl::kMaxTransactionBody + 3, 22, Kind::Oversized, 0},
        {"lying length", 0xFFFFFFFF, 22, Kind::Oversized, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = Transaction(c.totalSize, 20);
        bytes.resize(c.have, 0);
        const auto cut = TransactionCutter::First(bytes);
        EXPECT_EQ(cut.kind, c.kind);
        EXPECT_EQ(cut.size, c.size);
        if (c.kind != Kind::NeedMore) {
            EXPECT_EQ(cut.header.totalSize, c.totalSize);
        }
    }
}

TEST(TransactionCutterTest, ABurstCutsIntoItsTransactionsInOrder)
{
    std::vector<uint8_t> stream;
    for (uint32_t id = 1; id <= 50; ++id) {
        const auto t = Transaction(2 + id, 2 + id, id);
        stream.insert(stream.end(), t.begin(), t.end());
    }
    std::span<const uint8_t> rest(stream);
    uint32_t expected = 1;
    for (;;) {
        const auto cut = TransactionCutter::First(rest);
        if (cut.kind != Kind::Whole) break;
        EXPECT_EQ(cut.header.id, expected++);
        rest = rest.subspan(cut.size);
    }
    EXPECT_EQ(expected, 51u);
    EXPECT_TRUE(rest.empty());
}

}  // namespace
