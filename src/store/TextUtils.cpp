#include "store/TextUtils.h"

#include <iconv.h>
#include <algorithm>
#include <cerrno>

namespace {

// Indexed by conversion index; the names are the ones glibc's iconv knows.
constexpr const char* kCharsets[] = {
    "ISO-8859-1",   // 0
    "ISO-8859-2",   // 1
    "ISO-8859-3",   // 2
    "ISO-8859-4",   // 3
    "ISO-8859-5",   // 4
    "ISO-8859-6",   // 5
    "ISO-8859-7",   // 6
    "ISO-8859-8",   // 7
    "ISO-8859-9",   // 8
    "ISO-8859-10",  // 9
    "MACINTOSH",    // 10 Mac OS Roman
    "SHIFT_JIS",    // 11
    "EUC-JP",       // 12
    "ISO-2022-JP",  // 13
    "CP1252",       // 14
    "UCS-2BE",      // 15
    "KOI8-R",       // 16
    "CP1251",       // 17
    "CP866",        // 18
    "CP437",        // 19
    "EUC-KR",       // 20
    "ISO-8859-13",  // 21
    "ISO-8859-14",  // 22
    "ISO-8859-15",  // 23
    "BIG5",         // 24
    "GBK",          // 25
    "UTF-16",       // 26
    "CP1250",       // 27
};
constexpr int32_t kCharsetCount = int32_t(std::size(kCharsets));

// Warning: the stored values are what users' settings files hold; never change them.
constexpr EncodingMenuEntry kEncodingMenu[] = {
    {"UTF-8", 0},        {"ISO-8859-1", 1}, {"ISO-8859-2", 2}, {"ISO-8859-3", 3}, {"ISO-8859-4", 4},
    {"ISO-8859-5", 5},   {"ISO-8859-6", 6}, {"ISO-8859-7", 7}, {"ISO-8859-8", 8}, {"ISO-8859-9", 9},
    {"ISO-8859-10", 10}, {"MacRoman", 11},  {"Shift-JIS", 12}, {"EUC", 13},       {"JIS", 14},
    {"EUC-kr", 21},      {"KOI8-R", 17},
};

constexpr char kSubstitute = 0x1A;

// Width of the code unit to skip past a broken sequence in wire text.
size_t InputUnit(int32_t index)
{
    return (index == 15 || index == 26) ? 2 : 1;
}

// Length of the UTF-8 sequence at p, so an unmappable character is replaced as a whole; a byte
// that starts no well-formed sequence counts alone.
size_t Utf8SequenceLength(const char* p, size_t left)
{
    auto b = static_cast<unsigned char>(p[0]);
    size_t n = b < 0x80             ? 1
               : (b & 0xE0) == 0xC0 ? 2
               : (b & 0xF0) == 0xE0 ? 3
               : (b & 0xF8) == 0xF0 ? 4
                                    : 1;
    if (n > left) return 1;
    for (size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

// Runs iconv until the input is used up (or, with in == nullptr, writes the shift sequence that
// returns to the initial state), growing the output as needed. Returns 0 or iconv's errno.
int Pump(iconv_t cd, char** in, size_t* inLeft, std::string& out, size_t& used)
{
    for (;;) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        errno = 0;
        size_t rc = iconv(cd, in, inLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (rc != size_t(-1)) return 0;
        if (errno != E2BIG) return errno;
        out.resize(out.size() * 2 + 16);
    }
}

int Convert(std::string& text, const char* from, const char* to, bool toUtf8, size_t unit)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return errno != 0 ? errno : EINVAL;

    std::string out(text.size() * 4 + 16, '\0');
    size_t used = 0;
    char* in = text.data();  // iconv never writes through its input pointer
    size_t inLeft = text.size();
    int status = 0;
    while (inLeft > 0) {
        int err = Pump(cd, &in, &inLeft, out, used);
        if (err == 0) break;
        if (err != EILSEQ && err != EINVAL) {
            status = err;
            break;
        }
        // EINVAL: the text ends inside a sequence.
        size_t skip = err == EINVAL ? inLeft
                      : toUtf8      ? std::min(unit, inLeft)
                                    : Utf8SequenceLength(in, inLeft);
        in += skip;
        inLeft -= skip;
        if (toUtf8) {
            if (used == out.size()) out.resize(out.size() * 2 + 16);
            out[used++] = kSubstitute;
        } else {
            // Through iconv, so a stateful encoding shifts back first and a two-byte one
            // gets a whole code unit.
            char sub[] = {kSubstitute};
            char* subIn = sub;
            size_t subLeft = 1;
            Pump(cd, &subIn, &subLeft, out, used);
        }
    }
    if (status == 0) status = Pump(cd, nullptr, nullptr, out, used);
    iconv_close(cd);
    if (status != 0) return status;

    out.resize(used);
    if (toUtf8) std::replace(out.begin(), out.end(), '\0', ' ');
    text = std::move(out);
    return 0;
}

}  // namespace

const char* TextUtils::CharsetName(int32_t index)
{
    if (index < 0 || index >= kCharsetCount) return nullptr;
    return kCharsets[index];
}

int TextUtils::ConvertToUTF8(std::string& text, int32_t index)
{
    if (index < 0) return 0;
    const char* charset = CharsetName(index);
    if (charset == nullptr) return kUnknownIndex;
    return Convert(text, charset, "UTF-8", true, InputUnit(index));
}

int TextUtils::ConvertFromUTF8(std::string& text, int32_t index)
{
    if (index < 0) return 0;
    const char* charset = CharsetName(index);
    if (charset == nullptr) return kUnknownIndex;
    return Convert(text, "UTF-8", charset, false, 1);
}

void TextUtils::ConvertReturnCode(std::string& text, int32_t type)
{
    if (type != 1) return;
    size_t w = 0;
    for (size_t r = 0; r < text.size(); ++r) {
        char c = text[r];
        if (c == '\n') {
            c = '\r';
            if (r + 1 < text.size() && text[r + 1] == '\r') ++r;
        }
        text[w++] = c;
    }
    text.resize(w);
}

void TextUtils::ConvertReturnsToLF(std::string& text)
{
    size_t w = 0;
    for (size_t r = 0; r < text.size(); ++r) {
        char c = text[r];
        if (c == '\r') {
            c = '\n';
            if (r + 1 < text.size() && text[r + 1] == '\n') ++r;
        }
        text[w++] = c;
    }
    text.resize(w);
}

std::span<const EncodingMenuEntry> TextUtils::EncodingMenu()
{
    return kEncodingMenu;
}

int32_t TextUtils::EncodingValueAt(int position)
{
    if (position < 0 || position >= int(std::size(kEncodingMenu))) return -1;
    return kEncodingMenu[position].value;
}

int TextUtils::EncodingPositionOf(int32_t value)
{
    for (size_t i = 0; i < std::size(kEncodingMenu); ++i) {
        if (kEncodingMenu[i].value == value) return int(i);
    }
    return -1;
}

int32_t TextUtils::EncodingValueForLabel(std::string_view label)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (const EncodingMenuEntry& entry : kEncodingMenu) {
        std::string_view name(entry.label);
        if (name.size() == label.size() &&
            std::equal(name.begin(), name.end(), label.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            return entry.value;
        }
    }
    return -1;
}

std::string TextUtils::ActionLine(std::string_view nick, std::string_view text,
                                  std::string_view lineBreak)
{
    const size_t start = text.find_first_not_of("\r\n");
    const std::string_view body =
        start == std::string_view::npos ? std::string_view() : text.substr(start);
    // Servers that write the line themselves put "*** " first, some after a space.
    const size_t mark = body.find_first_not_of(' ');
    if (mark != std::string_view::npos && body.substr(mark).starts_with("*** "))
        return std::string(lineBreak).append(body.substr(mark));
    std::string line(lineBreak);
    line.append("*** ").append(nick).append(" ");
    return line.append(body);
}
