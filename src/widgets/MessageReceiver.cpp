#include "widgets/MessageReceiver.h"

#include "widgets/MessageBridge.h"

MessageReceiver::MessageReceiver()
    : m_bridge(
          std::make_unique<MessageBridge>([this](const kit::Message& m) { MessageReceived(m); }))
{
}

MessageReceiver::~MessageReceiver() = default;

kit::Messenger MessageReceiver::Messenger() const
{
    return m_bridge ? m_bridge->Messenger() : kit::Messenger();
}

void MessageReceiver::StopReceiving()
{
    m_bridge.reset();
}
