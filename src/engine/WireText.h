#pragma once

#include <cstdint>
#include <string>

class HPrefs;

namespace hl {

// The server's text encoding, chosen in the settings ("encoding": 0 sends UTF-8 as it is,
// n + 1 is TextUtils conversion n). Everything above the engine speaks UTF-8; the engine
// converts on the way out and in, here only.
class WireText {
public:
    explicit WireText(const HPrefs& prefs) : m_prefs(prefs) {}

    int32_t Encoding() const;
    std::string ToWire(std::string utf8) const;
    std::string FromWire(std::string wire) const;
    // The same for a stored "encoding" value, for text that reaches no engine (a preview's
    // bytes, fetched over the transfer port).
    static std::string FromWire(std::string wire, int32_t encoding);

private:
    const HPrefs& m_prefs;
};

}  // namespace hl
