#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// One entry of the "Character Encoding:" menu: its label and the value stored in "encoding".
struct EncodingMenuEntry {
    const char* label;
    int32_t value;
};

// Conversion between UTF-8 (all text inside the program) and the wire encoding, and between the
// interface's LF and the wire's CR line ends. No state: every function is static.
//
// A conversion index is the classic platform conversion number (0 ISO-8859-1 … 27 Windows-1250);
// the stored "encoding" value n selects index n - 1, so "encoding" 0 (UTF-8) arrives here as -1,
// which means "no conversion".
class TextUtils {
public:
    // Status values besides 0 (success). iconv_open failures report errno instead.
    static constexpr int kUnknownIndex = -1;

    // Wire text of conversion `index` to UTF-8. Characters without a mapping and broken input
    // sequences become 0x1A; a NUL in the result becomes a space so the text is never cut short.
    // A negative index leaves the text alone and returns 0. On failure the text is left exactly
    // as it was and a nonzero status is returned.
    static int ConvertToUTF8(std::string& text, int32_t index);
    // UTF-8 to the wire text of conversion `index`; the same rules, NUL bytes are kept.
    static int ConvertFromUTF8(std::string& text, int32_t index);

    // Type 1: LF becomes CR, and LF CR collapses into one CR. Other types change nothing.
    static void ConvertReturnCode(std::string& text, int32_t type);
    // CR becomes LF, and CR LF collapses into one LF.
    static void ConvertReturnsToLF(std::string& text);
    // The line of a received action ("/me waves" from NICK): lineBreak, "*** ", the nick, a
    // space and the text without its leading line breaks; or lineBreak and that text when the
    // server has written the line so already.
    static std::string ActionLine(std::string_view nick, std::string_view text,
                                  std::string_view lineBreak);

    // The iconv name of a conversion index, or nullptr when the index is unknown.
    static const char* CharsetName(int32_t index);

    // The encoding menu in menu order.
    static std::span<const EncodingMenuEntry> EncodingMenu();
    // The stored value of a menu position, or -1 when the position is out of range.
    static int32_t EncodingValueAt(int position);
    // The menu position that shows a stored value, or -1 when no entry has that value (a value
    // set by hand, e.g. 16 for UCS-2). The menu then marks nothing and the stored value is kept
    // until the user picks an entry, so a working setting is never replaced behind their back.
    static int EncodingPositionOf(int32_t value);
    // The stored value of a menu label, compared without regard to ASCII case, or -1.
    static int32_t EncodingValueForLabel(std::string_view label);
};
