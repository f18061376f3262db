#include "engine/EventSink.h"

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
    kit::Message m(MSG_TASK_ADD);
    m.AddString("label", label);
    m.AddInt32("task", int32_t(task));
    m.AddInt32("type", type);
    ToTaskWindow(std::move(m));
}

void EventSink::UpdateTask(uint32_t task, int32_t value) const
{
    kit::Message m(MSG_TASK_UPDATE);
    m.AddInt32("task", int32_t(task));
    m.AddInt32("update", value);
    ToTaskWindow(std::move(m));
}

void EventSink::RemoveTask(uint32_t task) const
{
    kit::Message m(MSG_TASK_REMOVE);
    m.AddInt32("task", int32_t(task));
    ToTaskWindow(std::move(m));
}

void EventSink::SetTaskMax(uint32_t task, int32_t max) const
{
    kit::Message m(MSG_TASK_SET_MAX);
    m.AddInt32("task", int32_t(task));
    m.AddInt32("max_value", max);
    ToTaskWindow(std::move(m));
}

}  // namespace hl
