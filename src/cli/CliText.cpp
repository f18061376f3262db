#include "cli/CliText.h"

#include "store/TextUtils.h"

std::string CliText::Shown(std::string_view wire) const
{
    std::string text(wire);
    TextUtils::ConvertReturnsToLF(text);
    if (m_encoding != 0) TextUtils::ConvertToUTF8(text, m_encoding - 1);
    return text;
}

std::string CliText::Wire(std::string_view text) const
{
    std::string wire(text);
    if (m_encoding != 0) TextUtils::ConvertFromUTF8(wire, m_encoding - 1);
    TextUtils::ConvertReturnCode(wire, 1);
    return wire;
}

namespace {

// The length of the UTF-8 sequence starting at text[i] when it is whole and well formed
// (no overlong forms, no surrogates, nothing past U+10FFFF); 0 otherwise.
size_t Utf8Length(std::string_view text, size_t i)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = at(0);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    if (at(1) < low || at(1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (at(k) < 0x80 || at(k) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string CliText::ForTerminal(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\t') {
            out += char(c);
        } else if (c < 0x20) {
            out += '^';
            out += char(c + 0x40);
        } else if (c == 0x7F) {
            out += "^?";
        } else if (c < 0x80) {
            out += char(c);
        } else if (const size_t length = Utf8Length(text, i); length > 0) {
            // U+0080..U+009F: some terminals take U+009B as the start of a control sequence.
            const bool control = c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
            if (control) {
                out += '?';
            } else {
                out.append(text.substr(i, length));
            }
            i += length - 1;
        } else if (c <= 0x9F) {
            // A byte of another encoding, shown as it came: a terminal of an 8-bit encoding
            // takes 0x80..0x9F themselves as controls (0x9B opens a control sequence).
            out += '?';
        } else {
            out += char(c);
        }
    }
    return out;
}
