// Unflatten must refuse damaged input cleanly; what it accepts must flatten back to itself.
#include "kit/Message.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kit::Message m;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!m.Unflatten(input)) return 0;
    kit::Message again;
    if (!again.Unflatten(m.Flatten()) || !(again == m)) abort();
    return 0;
}
