#include "transfer/DownloadPlan.h"

namespace hl {

DownloadPlan DownloadPlan::For(const Facts& facts)
{
    const uint64_t length = facts.forkLength;
    // What field 108 leaves for the data, when it counts the whole object as it should.
    std::optional<uint64_t> left;
    if (facts.transferSize > 0 && facts.transferSize >= facts.consumed) {
        left = facts.transferSize - facts.consumed;
    }
    // A fork longer than what field 108 says the connection still carries, whose rest after
    // the offset it does carry, is the whole file; so is one whose length field 207 names as
    // the file's size.
    bool whole = false;
    if (facts.held > 0 && length >= facts.held) {
        whole = (left && length > *left && length - facts.held <= *left) ||
                (facts.fileSize && *facts.fileSize == length);
    }
    DownloadPlan plan;
    plan.wholeLength = whole;
    plan.toRead = whole ? length - facts.held : length;
    plan.fullSize = whole ? length : facts.held + length;
    return plan;
}

}  // namespace hl
