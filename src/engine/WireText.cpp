#include "engine/WireText.h"

#include "store/HPrefs.h"
#include "store/TextUtils.h"

namespace hl {

int32_t WireText::Encoding() const
{
    return m_prefs.GetInt32("encoding");
}

std::string WireText::ToWire(std::string utf8) const
{
    if (const int32_t encoding = Encoding(); encoding != 0)
        TextUtils::ConvertFromUTF8(utf8, encoding - 1);
    return utf8;
}

std::string WireText::FromWire(std::string wire) const
{
    return FromWire(std::move(wire), Encoding());
}

std::string WireText::FromWire(std::string wire, int32_t encoding)
{
    if (encoding != 0) TextUtils::ConvertToUTF8(wire, encoding - 1);
    return wire;
}

}  // namespace hl
