#pragma once

#include <cstdint>
#include <optional>

namespace hl {

// How much of a download's "DATA" fork to read, and how long the local file is once whole.
//
// The fork header normally gives what follows: the rest of the file after the resume offset.
// Some servers give the whole file's length there on a resume while they send only the rest.
// That is told by what the grant said: field 108 (the bytes the connection carries) leaving
// less than the fork length but the whole rest, or field 207 (the file's size) equal to the
// fork length. Either way no byte is lost or written twice.
class DownloadPlan {
public:
    struct Facts {
        uint32_t forkLength = 0;    // the "DATA" fork header's length word
        uint64_t held = 0;          // bytes of the file the local copy has (the resume offset)
        uint64_t consumed = 0;      // bytes of the connection read before the data
        uint64_t transferSize = 0;  // field 108 of the grant; 0: not said
        std::optional<uint64_t> fileSize;  // field 207 of the grant, when sent
    };

    static DownloadPlan For(const Facts& facts);

    uint64_t toRead = 0;       // data bytes to receive
    uint64_t fullSize = 0;     // the local file's length when every byte has arrived
    bool wholeLength = false;  // the fork header gave the whole file's length
};

}  // namespace hl
