// get -r and put -r: a whole folder, over the same queue wait and progress display as a single
// file.

#include "cli/CliCommands.h"

#include "cli/CliPath.h"
#include "cli/CliText.h"
#include "engine/HLMessages.h"
#include "store/HPrefs.h"
#include "transfer/DownloadFileName.h"
#include "transfer/FolderDownloadJob.h"
#include "transfer/FolderUploadJob.h"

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
    // The folder keeps its name here, made a plain name as a file's is. LOCALDIR is made when
    // missing, as get makes it for a file.
    const fs::path root = hl::DownloadFileName::PathIn(into, wireName, m_encoding);
    fs::create_directories(into, error);

    kit::Message request(MSG_FOLDER_GET);
    request.AddString("remotepath", CliPath::ToRemote(levels, text));
    request.AddString("localpath", root.string());
    const auto grant = Request(session, std::move(request), MSG_FOLDER_DOWNLOAD_GRANTED);
    if (!grant) return 1;

    hl::FolderDownloadJob::Params params;
    FillTransferParams(*grant, &params);
    params.size = uint64_t(grant->GetInt64("transfer_size"));
    params.itemCount = uint32_t(grant->GetInt32("items"));
    params.folder = root;
    params.encoding = m_encoding;
    const kit::Messenger events = session.Events();
    hl::FolderDownloadJob job(params, {events, events, events});
    return RunTransfer(session, printer, job, *grant, levels.back(), root.string());
}

int CliCommands::UploadFolder(CliSession& session, CliPrinter& printer)
{
    const CliText text(m_encoding);
    std::error_code error;
    const fs::path local = fs::absolute(m_options.localPath, error).lexically_normal();
    // "dir/" names the folder as "dir" does.
    const fs::path folder = local.has_filename() ? local : local.parent_path();
    std::vector<std::string> levels = CliPath::Levels(m_options.path);
    levels.push_back(folder.filename().string());

    kit::Message request(MSG_FOLDER_PUT);
    request.AddString("remotepath", CliPath::ToRemote(levels, text));
    request.AddString("localpath", folder.string());
    const auto grant = Request(session, std::move(request), MSG_FOLDER_UPLOAD_GRANTED);
    if (!grant) return 1;

    hl::FolderUploadJob::Params params;
    FillTransferParams(*grant, &params);
    params.folder = folder;
    params.entries = hl::FolderUploadTree::EntriesOf(*grant);
    // Said here, once, as warnings: the job's alert of them would end the wait as a failure.
    for (const std::string& item : hl::FolderUploadTree::LeftOutOf(*grant)) {
        Complain("not sent: " + (folder / item).string());
    }
    params.size = uint64_t(grant->GetInt64("transfer_size"));
    const kit::Messenger events = session.Events();
    hl::FolderUploadJob job(params, {events, events, events});
    return RunTransfer(session, printer, job, *grant, levels.back(), folder.string());
}
