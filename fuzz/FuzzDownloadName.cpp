// A name from the server, in any encoding, always becomes one plain local name that fits the
// file system with the partial file's suffix, and the same one every time.
#include "transfer/DownloadFileName.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // UTF-8 as it is, ISO-8859-1 (bytes that grow when converted) or Mac OS Roman.
    const int32_t encodings[] = {0, 1, 11};
    const int32_t encoding = encodings[data[0] % 3];
    const std::string_view wire(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string name = hl::DownloadFileName::FromWire(wire, encoding);
    if (name.empty() || name == "." || name == "..") abort();
    if (name.size() > hl::DownloadFileName::kMaxNameBytes) abort();
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) abort();
    if (hl::DownloadFileName::FromWire(wire, encoding) != name) abort();
    return 0;
}
