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
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F: some terminals take U+009B as the start of a control sequence.
            out += '?';
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}
