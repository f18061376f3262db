#pragma once

#include "engine/AlertReason.h"
#include "kit/AlertRequest.h"
#include "kit/Message.h"
#include "kit/Messenger.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace hl {

// Where the engine's events go, and the few shapes every part of the engine posts: alerts,
// progress rows and the refusal of a text too long to send. Safe from any thread.
class EventSink {
public:
    // Every event goes to the application, except: user added and removed, news posted and
    // "remove all users" go to the main window; progress rows, granted transfers, queue
    // positions and "connection gone" go to the transfer list window.
    struct Targets {
        kit::Messenger application;
        kit::Messenger mainWindow;
        kit::Messenger taskWindow;
    };

    explicit EventSink(Targets targets) : m_targets(std::move(targets)) {}

    void SetTargets(Targets targets);

    void ToApplication(kit::Message message) const;
    void ToMainWindow(kit::Message message) const;
    void ToTaskWindow(kit::Message message) const;
    // The messages the windows have still to take: a reader that would pile up more waits.
    size_t WindowsWaiting() const;

    // A lost connection beeps before it is shown.
    void Alert(std::string_view title, std::string_view text, kit::AlertKind kind,
               AlertReason reason = AlertReason::Other) const;
    // A request that cannot be written (a text longer than a field holds) is not sent.
    void ReportUnsendable(std::string_view what) const;
    // False, with an alert naming the limit, for a text longer than `limit` bytes.
    bool TextFits(std::string_view what, std::string_view text, size_t limit) const;

    // Progress rows of the transfer list, by the transaction id of their request.
    void AddTask(std::string_view label, uint32_t task, int32_t type) const;
    void UpdateTask(uint32_t task, int32_t value) const;
    void RemoveTask(uint32_t task) const;
    void SetTaskMax(uint32_t task, int32_t max) const;

private:
    kit::Messenger Target(kit::Messenger Targets::*which) const;

    mutable std::mutex m_lock;
    Targets m_targets;
};

}  // namespace hl
