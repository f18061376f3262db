#pragma once

// Four-character codes of the news windows: their commands, what they ask of the application
// and what they tell the main window. Engine codes are in engine/HLMessages.h.

#include "kit/FourCC.h"

#include <cstdint>

namespace newsmsg {

// To the application.
constexpr uint32_t kFolderRequest = kit::FourCC("NEGC");   // "path", "index" int32
constexpr uint32_t kArticleRequest = kit::FourCC("ARRQ");  // "category", "thread" int16
// "message", "category", "subject"; "reply_thread", "parent_thread" int16 (all wire text)
constexpr uint32_t kPostThread = kit::FourCC("POTM");
constexpr uint32_t kPostNews = kit::FourCC("POSN");     // "text" (wire)
constexpr uint32_t kNewsRequest = kit::FourCC("MSEN");  // none: the flat news text

// To the main window.
constexpr uint32_t kNews15Closed = kit::FourCC("N5CW");
constexpr uint32_t kNewsClosed = kit::FourCC("NCLO");
// Main window to the flat news window: the news text arrived ("text", wire).
constexpr uint32_t kSetNews = kit::FourCC("NSET");

// Threaded news window commands.
constexpr uint32_t kCategorySelected = kit::FourCC("HCSC");
constexpr uint32_t kRefresh = kit::FourCC("NERF");
constexpr uint32_t kCreateFolder = kit::FourCC("NCRG");
constexpr uint32_t kCreateCategory = kit::FourCC("NCRC");
constexpr uint32_t kPostArticle = kit::FourCC("NPOT");
constexpr uint32_t kReply = kit::FourCC("NREP");
constexpr uint32_t kDelete = kit::FourCC("NDEL");
constexpr uint32_t kToolbarState = kit::FourCC("MUTB");  // ignored by the news windows
constexpr uint32_t kPostArticleNow = kit::FourCC("POME");
// Editor to the news window: the user's post went out ("category", "subject" wire text).
constexpr uint32_t kArticlePosted = kit::FourCC("NPSD");

// Flat news window commands.
constexpr uint32_t kOpenPostDialog = kit::FourCC("NPOM");
constexpr uint32_t kPostNow = kit::FourCC("PONS");

}  // namespace newsmsg
