#pragma once

// Four-character codes of the news windows: their commands, what they ask of the application
// and what they tell the main window. Engine codes are in engine/HLMessages.h.

#include "engine/NewsMessages.h"
#include "kit/FourCC.h"

#include <cstdint>
#include <string>

namespace newsmsg {

// To the application, which passes the body on to the engine while a connection is up.
constexpr uint32_t kFolderRequest = kit::FourCC("NEGC");   // hl::NewsFolderRequest
constexpr uint32_t kArticleRequest = kit::FourCC("ARRQ");  // hl::NewsArticleRequest
constexpr uint32_t kPostThread = kit::FourCC("POTM");      // hl::NewsArticlePost
constexpr uint32_t kPostNews = kit::FourCC("POSN");        // hl::NewsPost
constexpr uint32_t kNewsRequest = kit::FourCC("MSEN");     // none: the flat news text

// To the main window.
constexpr uint32_t kNews15Closed = kit::FourCC("N5CW");
constexpr uint32_t kNewsClosed = kit::FourCC("NCLO");
// Main window to the flat news window: the news text arrived (hl::FlatNews).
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
// Editor to the news window: the user's post went out (ArticlePosted).
constexpr uint32_t kArticlePosted = kit::FourCC("NPSD");
struct ArticlePosted {
    hl::NewsPath category;
    std::string subject;
};

// Flat news window commands.
constexpr uint32_t kOpenPostDialog = kit::FourCC("NPOM");
constexpr uint32_t kPostNow = kit::FourCC("PONS");

}  // namespace newsmsg
