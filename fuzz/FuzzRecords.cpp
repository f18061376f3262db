// Every record reader on arbitrary field data: no read outside it, counts never trusted.
#include "engine/PathField.h"
#include "engine/Records.h"

#include <cstdlib>

namespace {

void ReadAll(std::span<const uint8_t> d)
{
    if (auto u = hl::ReadUserEntry(d)) {
        if (u->nick.size() + 8 > d.size()) abort();
        if (hl::KeepNick(u->nick).size() > hl::kMaxNickLength) abort();
    }
    (void)hl::ReadMemberRecord(d);
    for (bool extended : {false, true}) {
        if (auto e = hl::ReadFolderEntry(d, extended)) {
            if (e->type.size() > 4 || e->creator.size() > 4 || e->name.size() > d.size()) abort();
        }
    }
    (void)hl::ReadResumeDataOffset(d);
    if (auto date = hl::ReadHotlineDate(d)) (void)hl::HotlineDateToUnix(*date);
    if (auto n = hl::ReadNewsFolderEntry(d)) {
        if (n->name.size() > 255 || n->name.size() > d.size()) abort();
    }
    size_t used = 0;
    if (hl::ReadArticleRecord(d, &used) && used > d.size()) abort();
    if (auto list = hl::ReadArticleList(d)) {
        if (list->articles.size() > list->announced) abort();
        if (list->complete != (list->articles.size() == list->announced)) abort();
        for (const auto& a : list->articles) (void)hl::HotlineDateToUnix(a.date);
    }
    (void)hl::DecodePathData(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> d(data, size);
    ReadAll(d);
    // The same bytes seen from a little further in, as a record inside a larger field.
    if (size > 1) ReadAll(d.subspan(1));
    return 0;
}
