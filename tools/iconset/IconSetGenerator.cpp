// Writes the program's own user icon set: an AWRZ container whose "ICON" block holds one
// palette picture per icon number. Run at build time: kob_iconset_gen <output file>.

#include "AwpxEncoder.h"
#include "AwrezWriter.h"
#include "UserIcon.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

constexpr uint32_t kIconTag =
    (uint32_t('I') << 24) | (uint32_t('C') << 16) | (uint32_t('O') << 8) | uint32_t('N');

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }

    std::vector<UserIcon> icons;
    for (auto* draw : {DrawFaceIcons, DrawAnimalIcons, DrawThingIcons}) {
        for (auto& icon : draw()) icons.push_back(std::move(icon));
    }
    std::sort(icons.begin(), icons.end(),
              [](const UserIcon& a, const UserIcon& b) { return a.number < b.number; });
    std::set<uint16_t> seen;
    for (const auto& icon : icons) {
        if (!seen.insert(icon.number).second) {
            std::fprintf(stderr, "iconset: icon %u drawn twice\n", unsigned(icon.number));
            return 1;
        }
    }

    AwrezWriter writer;
    for (const auto& icon : icons) {
        writer.AddItem(kIconTag, icon.number, icon.name, EncodeAwpx(icon.picture));
    }
    const std::vector<uint8_t> bytes = writer.Bytes();

    // Written beside the target and renamed, so an interrupted build never leaves half a file.
    const std::filesystem::path out(argv[1]);
    std::error_code ec;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
    const std::filesystem::path temp = out.string() + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file.flush()) {
            std::fprintf(stderr, "iconset: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temp, out, ec);
    if (ec) {
        std::fprintf(stderr, "iconset: cannot write %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
