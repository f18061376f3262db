#include "engine/BannerHandler.h"

#include "engine/BannerMessages.h"
#include "engine/EventSink.h"
#include "engine/FieldList.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/TransactionBuilder.h"
#include "engine/WireText.h"

namespace hl {

namespace {

// Only a web address is ever opened from a server's banner.
std::string SafeUrl(std::string url)
{
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    const bool plain = url.find_first_of(std::string("\0 \t\r\n\"<>", 9)) == std::string::npos;
    return web && plain && url.size() <= 2048 ? url : std::string();
}

}  // namespace

void BannerHandler::ReceiveOffer(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    BannerOffer offer{m_context.text.FromWire(fields.Text(FIELD_BANNER_TYPE)),
                      SafeUrl(fields.Text(FIELD_BANNER_URL))};
    m_context.events.ToApplication(kit::Message::Of(MSG_BANNER_OFFERED, std::move(offer)));
}

void BannerHandler::Request()
{
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request = TransactionBuilder(TRAN_DOWNLOAD_BANNER, id).Build();
    if (!request) return;
    m_context.session.AddTaskList(id, TASK_BANNER);
    if (m_context.session.SendData(*request) < 0)
        m_context.session.RemoveTaskList(HLTASK{id, TASK_BANNER});
}

void BannerHandler::ReceiveGrant(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    const uint32_t ref = fields.Integer(FIELD_TRANSFER_REF, 0);
    const uint32_t size = fields.Integer(FIELD_TRANSFER_SIZE, 0);
    if (ref == 0 || size == 0) return;
    m_context.events.ToApplication(kit::Message::Of(
        MSG_BANNER_GRANTED,
        BannerGrant{ref, size, m_context.session.ServerAddress(), m_context.session.ServerPort(),
                    m_context.session.ServerFingerprint()}));
}

}  // namespace hl
