#pragma once

#include <cstdint>
#include <optional>

namespace hl {

// How much of a download's "DATA" fork to read, where in the local file it goes, and whether
// the sizes the server gave agree with the file that results.
//
// On a resume the fork normally holds the rest of the file after the offset, and the count of
// the connection (field 108, or a folder item's object size) agrees. A fork longer than that
// count leaves for it, by no more than the offset, names the whole file, and servers then
// send one of two things:
// - a single download sends the rest, as its count says: that much is read, at the offset;
// - a folder item is sent whole from its first byte, as its fork header says: all of it is
//   read and written from the start, or the rest would be taken for the next item's header.
//
// Fields 207 and a listing's size are not used to decide what to read; a file that will not
// end at a size they give is a disagreement the caller reports instead of a success.
class DownloadPlan {
public:
    struct Facts {
        uint32_t forkLength = 0;    // the "DATA" fork header's length word
        uint64_t held = 0;          // bytes of the file the local copy has (the resume offset)
        uint64_t consumed = 0;      // bytes of the connection read before the data
        uint64_t transferSize = 0;  // field 108 (or the item's object size); 0: not said
        std::optional<uint64_t> fileSize;    // field 207: the whole file or, on a resume, the rest
        std::optional<uint64_t> listedSize;  // the file's size in the server's listing
        // The object announces forks after the data (a resource fork): servers count them in
        // 207 and the listing too, so those may be larger than the data fork makes the file.
        bool moreForks = false;
        bool folderItem = false;  // an item of a folder download, not a single download
    };

    static DownloadPlan For(const Facts& facts);

    uint64_t toRead = 0;     // data bytes to receive
    uint64_t writeAt = 0;    // where the first of them goes in the local file
    uint64_t fullSize = 0;   // the local file's length when every byte has arrived
    bool fromStart = false;  // a resume that the server answered with the whole file
    // A size the server gave that the whole file will not have (207 or the listing's).
    std::optional<uint64_t> disagreeing;
};

}  // namespace hl
