#pragma once

#include "kit/FourCC.h"

#include <cstdint>

// What the servers window sends and receives.
namespace serversmsg {
// From a tracker's fetch thread to the window: "generation", "index", and per server
// "address", "port", "users", "name", "description" (raw wire bytes).
constexpr uint32_t kBatch = kit::FourCC("SVBT");
// The fetch has ended: "generation", "index", "ok", "error".
constexpr uint32_t kDone = kit::FourCC("SVDN");

// To the application: connect as a guest (a Bookmark of store/BookmarkFile.h).
constexpr uint32_t kConnectRequest = kit::FourCC("CCRM");
// To the main window: the connect window, or the bookmark window, filled with "address",
// "port" (int16) and, for a bookmark, "name".
constexpr uint32_t kConnectWindow = kit::FourCC("MCON");
constexpr uint32_t kAddBookmark = kit::FourCC("MWAB");
}  // namespace serversmsg
