#include "engine/EventSink.h"

#include "engine/FileMessages.h"
#include "engine/HLMessages.h"

#include <string>

namespace hl {

void EventSink::SetTargets(Targets targets)
{
    std::lock_guard guard(m_lock);
    m_targets = std::move(targets);
}

kit::Messenger EventSink::Target(kit::Messenger Targets::*which) const
{
    std::lock_guard guard(m_lock);
    return m_targets.*which;
}

void EventSink::ToApplication(kit::Message message) const
{
    Target(&Targets::application).SendMessage(std::move(message));
}

void EventSink::ToMainWindow(kit::Message message) const
{
    Target(&Targets::mainWindow).SendMessage(std::move(message));
}

size_t EventSink::WindowsWaiting() const
{
    return Target(&Targets::mainWindow).Waiting();
}

void EventSink::ToTaskWindow(kit::Message message) const
{
    Target(&Targets::taskWindow).SendMessage(std::move(message));
}

void EventSink::Alert(std::string_view title, std::string_view text, kit::AlertKind kind,
                      AlertReason reason) const
{
    ToApplication(kit::MakeAlertRequest(title, text, kind, int32_t(reason),
                                        reason == AlertReason::ConnectionLost));
}

void EventSink::ReportUnsendable(std::string_view what) const
{
    Alert("Error", std::string(what) + " is too long to send.", kit::AlertKind::Stop,
          AlertReason::RequestUnsent);
}

bool EventSink::TextFits(std::string_view what, std::string_view text, size_t limit) const
{
    if (text.size() <= limit) return true;
    Alert("Error",
          std::string(what) + " is too long to send: " + std::to_string(text.size()) +
              " bytes, at most " + std::to_string(limit) + " go in one request.",
          kit::AlertKind::Stop, AlertReason::RequestUnsent);
    return false;
}

void EventSink::AddTask(std::string_view label, uint32_t task, int32_t type) const
{
    ToTaskWindow(kit::Message::Of(MSG_TASK_ADD, TaskAdd{std::string(label), task, type}));
}

void EventSink::UpdateTask(uint32_t task, int32_t value) const
{
    ToTaskWindow(kit::Message::Of(MSG_TASK_UPDATE, TaskUpdate{task, value}));
}

void EventSink::RemoveTask(uint32_t task) const
{
    ToTaskWindow(kit::Message::Of(MSG_TASK_REMOVE, TaskRemove{task}));
}

void EventSink::SetTaskMax(uint32_t task, int32_t max) const
{
    ToTaskWindow(kit::Message::Of(MSG_TASK_SET_MAX, TaskSetMax{task, max}));
}

}  // namespace hl
