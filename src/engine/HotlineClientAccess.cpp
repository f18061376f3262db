// What the server says about the user itself (its access bits) and to everyone (broadcasts).

#include "engine/HotlineClient.h"

#include "engine/AccessBits.h"
#include "engine/FieldList.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"

void HotlineClient::ReceiveSelfInfo()
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    const hl::Field* field = fields.Find(hl::FIELD_USER_ACCESS);
    if (!field) return;
    const std::optional<AccessBits> access = AccessBits::FromField(field->data);
    if (!access) return;  // not 64 bits: nothing is known for sure, so nothing is taken away
    m_access = access->Word();
    m_hasAccess = true;
    kit::Message m(MSG_USER_ACCESS);
    m.AddInt64("access", int64_t(access->Word()));
    PostToApplication(std::move(m));
}

std::optional<AccessBits> HotlineClient::Access() const
{
    if (!m_hasAccess.load()) return std::nullopt;
    return AccessBits(m_access.load());
}

void HotlineClient::ReceiveBroadcast()
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    const std::string text = fields.Text(hl::FIELD_DATA);
    if (text.empty()) return;
    kit::Message m(H_SEND_CHAT);
    m.AddString("text", text);
    m.AddBool("broadcast", true);
    PostToApplication(std::move(m));
}
