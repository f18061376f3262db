#pragma once

#include "DemoFileTree.h"
#include "DemoLobby.h"
#include "DemoNews.h"
#include "DemoTransfers.h"

#include <string>

namespace demo {

// Everything one demo server holds, shared by its sessions and its transfer port.
struct DemoSite {
    std::string name = "Kobaltrine Demo Server";
    std::string agreement;
    bool extended = false;  // answer the extended mode request and list modification times
    DemoLobby lobby;
    DemoFileTree files;
    DemoNews news;
    DemoTransfers transfers{files};
};

// Fills a site with the demo's users' texts, files, news and agreement.
void FillDemoSite(DemoSite& site);

}  // namespace demo
