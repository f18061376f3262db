// The server's banner: asked for when the server offers one and "hide_banner" is not set (a
// key no settings file had before, so absent means shown), its
// bytes fetched into memory over the transfer port, and shown across the main window's top.
// A banner that does not come, is not an image or is too large is simply not shown.

#include "app/HApp.h"
#include "app/HWindow.h"
#include "engine/BannerMessages.h"
#include "engine/HLMessages.h"
#include "engine/HotlineClient.h"
#include "store/HPrefs.h"
#include "transfer/MemoryDownloadJob.h"
#include "widgets/BannerView.h"

namespace {

// What the banner's job carries as its tag.
int kBannerTag = 0;

}  // namespace

bool HApp::RouteBanner(const kit::Message& message)
{
    switch (message.what) {
        case MSG_BANNER_OFFERED:
            if (const auto* offer = message.Body<hl::BannerOffer>();
                offer && !m_prefs->GetBool("hide_banner")) {
                m_bannerUrl = offer->url;
                ForwardToEngineIfConnected(kit::Message(MSG_BANNER_GET));
            }
            return true;
        case MSG_BANNER_GRANTED:
            if (const auto* grant = message.Body<hl::BannerGrant>()) FetchBanner(*grant);
            return true;
        case hl::MSG_TRANSFER_ENDED:
            if (!m_bannerJob || message.GetPointer("pointer") != &kBannerTag) return false;
            ShowFetchedBanner();
            return true;
        case MSG_CONNECTION_ENDED:
            DropBanner();
            return false;
        default:
            return false;
    }
}

void HApp::FetchBanner(const hl::BannerGrant& grant)
{
    if (grant.size > uint32_t(BannerView::kMostBytes)) return;
    hl::TransferJob::Params params;
    params.address = grant.address;
    params.port = grant.port;
    params.ref = grant.ref;
    params.settings = m_prefs.get();
    params.silenceLimit = std::chrono::seconds(30);
    params.tlsFingerprint = grant.tlsFingerprint;
    // The tag tells its end apart from the transfers'; no alert and no sound go anywhere.
    params.tag = &kBannerTag;
    m_bannerJob =
        std::make_unique<hl::MemoryDownloadJob>(params, grant.size, size_t(BannerView::kMostBytes),
                                                hl::TransferTargets{{}, Messenger(), {}});
    m_bannerJob->Start();
}

void HApp::ShowFetchedBanner()
{
    const std::vector<uint8_t> bytes = m_bannerJob->TakeBytes();
    m_bannerJob.reset();
    if (bytes.empty() || m_prefs->GetBool("hide_banner")) return;
    m_mainWindow->ShowBanner(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
        QString::fromStdString(m_bannerUrl));
}

void HApp::DropBanner()
{
    m_bannerJob.reset();
    m_bannerUrl.clear();
    m_mainWindow->ShowBanner({}, {});
}
