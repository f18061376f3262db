#include "kit/FourCC.h"
#include "kit/Message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using kit::FourCC;
using kit::Message;

namespace {

Message SampleMessage()
{
    Message m(FourCC("MADD"));
    m.AddString("nick", "unnamed");
    m.AddString("nick", "second");
    m.AddString("wire", std::string("\x82\xa0\x00z", 4));  // Shift_JIS bytes and a NUL
    m.AddInt8("i8", -8);
    m.AddInt16("i16", -30000);
    m.AddInt32("icon", 137);
    m.AddInt64("size", int64_t(1) << 40);
    m.AddBool("sound", true);
    m.AddFloat("width", 140.5f);
    m.AddFloat("odd", NAN);
    m.AddDouble("d", -1e300);
    m.AddRect("window_rect", {50, 50, 500, 350});
    m.AddPoint("where", {1.5f, -2});
    uint8_t raw[] = {0, 1, 2, 255};
    m.AddData("blob", FourCC("RAWT"), raw, sizeof raw);
    m.AddData("empty", FourCC("RAWT"), nullptr, 0);
    return m;
}

}  // namespace

TEST(Message, FourCCIsBigEndianLetters)
{
    static_assert(FourCC("MADD") == 0x4D414444);
    EXPECT_EQ(kit::FourCCToString(FourCC("CCRM")), "'CCRM'");
    EXPECT_EQ(kit::FourCCToString(0x105), "0x105");
}

TEST(Message, TypedFieldsKeepTheirTypeAndOrder)
{
    Message m = SampleMessage();
    EXPECT_EQ(m.CountValues("nick"), 2u);
    EXPECT_EQ(m.GetString("nick", "", 1), "second");
    EXPECT_FALSE(m.AddInt32("nick", 3)) << "one type per name";
    int32_t i = 0;
    EXPECT_FALSE(m.FindInt32("sound", &i)) << "a bool is not an int32";
    EXPECT_EQ(m.GetInt32("sound", -1), -1);
    EXPECT_EQ(m.GetInt32("icon"), 137);
    EXPECT_EQ(m.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(m.Fields().front().name, "nick");
    EXPECT_EQ(m.Fields().back().name, "empty");

    EXPECT_TRUE(m.RemoveData("nick"));
    EXPECT_EQ(m.GetString("nick"), "second");
    EXPECT_TRUE(m.RemoveData("nick"));
    EXPECT_FALSE(m.HasField("nick")) << "a field goes with its last value";
    EXPECT_TRUE(m.ReplaceInt32("icon", 200));
    EXPECT_EQ(m.GetInt32("icon"), 200);
}

TEST(Message, FlattenRoundTripKeepsEveryTypeAndByte)
{
    Message m = SampleMessage();
    int dummy = 0;
    m.AddPointer("target", &dummy);

    Message back;
    std::string error;
    ASSERT_TRUE(back.Unflatten(m.Flatten(), &error)) << error;
    EXPECT_FALSE(back.HasField("target")) << "pointers are in-process only";
    m.RemoveName("target");
    EXPECT_EQ(back, m);
    EXPECT_EQ(back.GetString("wire"), std::string("\x82\xa0\x00z", 4));
    EXPECT_TRUE(std::isnan(back.GetFloat("odd")));
    EXPECT_EQ(back.what, FourCC("MADD"));
}

TEST(Message, FlatFormIsReadableText)
{
    Message m(7);
    m.AddString("nick", "Ann");
    std::string flat = m.Flatten();
    EXPECT_NE(flat.find("\"nick\""), std::string::npos);
    EXPECT_NE(flat.find("\"Ann\""), std::string::npos);
}

TEST(Message, DamagedInputIsRefusedAndLeavesTheMessageAlone)
{
    const std::string good = SampleMessage().Flatten();
    const std::string cases[] = {
        "",
        "garbage",
        "{}",
        "[]",
        "{\"kobaltrine_message\":2,\"what\":0,\"fields\":[]}",
        "{\"kobaltrine_message\":1,\"what\":-1,\"fields\":[]}",
        "{\"kobaltrine_message\":1,\"what\":4294967296,\"fields\":[]}",
        "{\"kobaltrine_message\":1,\"what\":0,\"fields\":{}}",
        "{\"kobaltrine_message\":1,\"what\":0,\"fields\":[{\"name\":\"a\",\"type\":\"int8\","
        "\"values\":[300]}]}",
        "{\"kobaltrine_message\":1,\"what\":0,\"fields\":[{\"name\":\"a\",\"type\":\"pointer\","
        "\"values\":[null]}]}",
        "{\"kobaltrine_message\":1,\"what\":0,\"fields\":[{\"name\":\"a\",\"type\":\"bool\","
        "\"values\":[]}]}",
        "{\"kobaltrine_message\":1,\"what\":0,\"fields\":[{\"name\":\"a\",\"type\":\"raw\","
        "\"values\":[{\"code\":1,\"base64\":\"***\"}]}]}",
        "{\"kobaltrine_message\":1,\"what\":0,\"fields\":[{\"name\":\"a\",\"type\":\"int32\","
        "\"values\":[1]},{\"name\":\"a\",\"type\":\"int32\",\"values\":[2]}]}",
        "{\"kobaltrine_message\":1,\"what\":0,\"fields\":[{\"name\":\"a\",\"type\":\"rect\","
        "\"values\":[[1,2,3]]}]}",
        std::string(100000, '['),
        good.substr(0, good.size() / 2),
    };
    for (const auto& input : cases) {
        Message m(42);
        m.AddString("keep", "me");
        std::string error;
        EXPECT_FALSE(m.Unflatten(input, &error)) << input.substr(0, 80);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(m.what, 42u);
        EXPECT_EQ(m.GetString("keep"), "me");
    }
}

TEST(Message, OversizedInputIsRefusedBeforeParsing)
{
    std::string huge(Message::kMaxFlatSize + 1, ' ');
    Message m;
    EXPECT_FALSE(m.Unflatten(huge));
}

TEST(Message, PrintToStreamListsEveryValue)
{
    std::ostringstream out;
    SampleMessage().PrintToStream(out);
    const std::string text = out.str();
    EXPECT_NE(text.find("'MADD'"), std::string::npos);
    EXPECT_NE(text.find("nick[1], type = string: \"second\""), std::string::npos);
    EXPECT_NE(text.find("window_rect[0], type = rect: (50, 50, 500, 350)"), std::string::npos);
}
