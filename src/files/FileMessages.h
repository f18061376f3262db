#pragma once

// Four-character codes of the file windows: their toolbar, context menu and list commands, and
// what they post to the application and the main window. Engine codes are in
// engine/HLMessages.h.

#include "kit/FourCC.h"

#include <cstdint>

namespace filemsg {

// Window commands.
constexpr uint32_t kMakeFolder = kit::FourCC("FMKF");
constexpr uint32_t kParentFolder = kit::FourCC("FPAF");  // one-folder window only
constexpr uint32_t kDownload = kit::FourCC("FICM");      // also the list's invocation
constexpr uint32_t kDownloadTo = kit::FourCC("FDTO");    // download into a chosen folder
// The Download button and menu item: the selected file, or the selected folder whole (where
// the list's invocation opens a folder).
constexpr uint32_t kDownloadCommand = kit::FourCC("FDCM");
constexpr uint32_t kRefresh = kit::FourCC("FREF");
constexpr uint32_t kInfo = kit::FourCC("FINF");
// Space, the context menu's and the toolbar's Preview: the selected file shown in a window.
constexpr uint32_t kPreview = kit::FourCC("FPRV");
constexpr uint32_t kDelete = kit::FourCC("FDEL");
constexpr uint32_t kUpload = kit::FourCC("FPFM");
constexpr uint32_t kUploadFolder = kit::FourCC("FUFO");  // a whole local folder, chosen
// A row dragged onto a folder row: only named when asking for the right to move.
constexpr uint32_t kMove = kit::FourCC("FMOV");
// Local files chosen in the upload panel: "refs" (local paths, UTF-8), one value per file.
constexpr uint32_t kRefsReceived = kit::FourCC("_RRC");
// A drop on the window: "refs" for desktop files, else a row dragged within the list
// ("dragged_item" int32 the row's index, "list_index" int32 its position) with "_drop_point_"
// (list viewport coordinates).
constexpr uint32_t kSimpleData = kit::FourCC("DATA");

// To the application: an hl::FileListRequest body; it becomes H_FILE_LIST_REQUEST.
constexpr uint32_t kFileListRequest = kit::FourCC("FFRQ");
// From the folder name dialog: "path" (the folder, wire) and "text" (the name typed, UTF-8); it
// becomes H_MAKE_FOLDER.
constexpr uint32_t kFolderNamed = kit::FourCC("FMKN");
// To the main window: the file window closed.
constexpr uint32_t kFileWindowClosed = kit::FourCC("FRPT");

}  // namespace filemsg
