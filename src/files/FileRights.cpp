#include "files/FileRights.h"
#include "widgets/AccessWords.h"

#include "files/FileMessages.h"

namespace FileRights {

std::optional<AccessBits::Bit> BitFor(uint32_t what, bool folder)
{
    using namespace filemsg;
    switch (what) {
        case kMakeFolder:
            return AccessBits::CreateFolder;
        case kUpload:
        case kUploadFolder:
            return AccessBits::UploadFile;
        case kDownload:
        case kDownloadTo:
        case kDownloadCommand:
        case kPreview:
            return AccessBits::DownloadFile;
        case kDelete:
            return folder ? AccessBits::DeleteFolder : AccessBits::DeleteFile;
        case kMove:
            return folder ? AccessBits::MoveFolder : AccessBits::MoveFile;
        default:
            return std::nullopt;
    }
}

std::string WhyNot(const std::optional<AccessBits>& access, uint32_t what, bool folder)
{
    const std::optional<AccessBits::Bit> bit = BitFor(what, folder);
    if (!access || !bit) return {};
    return AccessWords::WhyNot(*access, *bit).toStdString();
}

}  // namespace FileRights
