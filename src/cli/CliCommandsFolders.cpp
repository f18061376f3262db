// get -r and put -r: a whole folder, over the same queue wait and progress display as a single
// file.

#include "cli/CliCommands.h"

#include "cli/CliPath.h"
#include "cli/CliText.h"
#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "store/HPrefs.h"
#include "transfer/DownloadFileName.h"

#include <filesystem>

namespace fs = std::filesystem;

int CliCommands::DownloadFolder(CliSession& session, CliPrinter& printer)
{
    const CliText text(m_encoding);
    const std::vector<std::string> levels = CliPath::Levels(m_options.path);
    const std::string wireName = text.Wire(levels.back());
    std::error_code error;
    const fs::path into =
        fs::absolute(m_options.localPath.empty() ? fs::path(".") : fs::path(m_options.localPath),
                     error)
            .lexically_normal();
    // The folder keeps its name here, made a plain name as a file's is (the transfer manager
    // makes it so). LOCALDIR is made when missing, as get makes it for a file.
    fs::create_directories(into, error);

    const auto grant =
        Request(session,
                kit::Message::Of(MSG_FOLDER_GET,
                                 hl::FolderGet{CliPath::Typed(levels),
                                               hl::DownloadFileName::RequestPath(into, wireName)}),
                MSG_FOLDER_DOWNLOAD_GRANTED);
    if (!grant) return m_requestExit;
    return RunTransfer(session, printer, *grant, levels.back(), JobOptions());
}

int CliCommands::UploadFolder(CliSession& session, CliPrinter& printer)
{
    std::error_code error;
    const fs::path local = fs::absolute(m_options.localPath, error).lexically_normal();
    // "dir/" names the folder as "dir" does.
    const fs::path folder = local.has_filename() ? local : local.parent_path();
    std::vector<std::string> levels = CliPath::Levels(m_options.path);
    levels.push_back(folder.filename().string());

    const auto grant = Request(
        session,
        kit::Message::Of(MSG_FOLDER_PUT, hl::FolderPut{CliPath::Typed(levels), folder.string()}),
        MSG_FOLDER_UPLOAD_GRANTED);
    if (!grant) return m_requestExit;

    // Said here, once, as warnings: the job's alert of them would end the wait as a failure.
    if (const auto* granted = grant->Body<hl::TransferGrant>()) {
        for (const hl::FolderUploadTree::LeftOut& item : granted->leftOut)
            Note("not sent: " + (folder / (item.path + ": " + item.reason)).string());
    }
    hl::TransferJobOptions options = JobOptions();
    options.reportLeftOut = false;
    return RunTransfer(session, printer, *grant, levels.back(), options);
}
