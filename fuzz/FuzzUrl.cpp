// A hotline:// address from the command line or the desktop must parse without reading past
// its text, and whatever parses must print and parse back to the same bookmark.
#include "store/BookmarkFile.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const auto bookmark = BookmarkFile::ParseUrl(url);
    if (!bookmark) return 0;
    if (bookmark->address.empty() || bookmark->port == 0) abort();
    if (bookmark->address.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
        abort();
    const auto again = BookmarkFile::ParseUrl(BookmarkFile::FormatUrl(*bookmark));
    if (!again || !(*again == *bookmark)) abort();
    return 0;
}
