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
    // A fork longer than the count leaves, whose part past the offset the count does leave
    // room for (beside a resource fork that may follow), names the whole file.
    const bool namesWhole = facts.held > 0 && left && length > *left && length >= facts.held &&
                            length - facts.held <= *left;
    DownloadPlan plan;
    plan.fromStart = namesWhole && facts.folderItem;
    plan.toRead = namesWhole && !facts.folderItem ? length - facts.held : length;
    plan.writeAt = plan.fromStart ? 0 : facts.held;
    plan.fullSize = plan.writeAt + plan.toRead;
    const auto agrees = [&](uint64_t named, uint64_t size) {
        return named == size || (facts.moreForks && named > size);
    };
    // 207 names the whole file, or on a resume what is still to come.
    if (facts.fileSize && !agrees(*facts.fileSize, plan.fullSize) &&
        !(facts.held > 0 && agrees(*facts.fileSize, plan.fullSize - facts.held))) {
        plan.disagreeing = facts.fileSize;
    }
    if (facts.listedSize && !agrees(*facts.listedSize, plan.fullSize)) {
        plan.disagreeing = facts.listedSize;
    }
    return plan;
}

}  // namespace hl
