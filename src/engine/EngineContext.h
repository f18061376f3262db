#pragma once

#include "engine/HLTask.h"

#include <cstdint>
#include <span>
#include <string>

class HPrefs;
class EngineClock;

namespace kit {
class Locker;
}

namespace hl {

class EventSink;
class WireText;

// What the handlers of each area use of the one connection. HotlineClient provides it.
class EngineSession {
public:
    // Writes a request and, unless servers never answer its kind, keeps its id until its reply
    // comes or its time is up. -1 when it could not be written.
    virtual long SendData(std::span<const uint8_t> request) = 0;
    virtual uint32_t NextTransactionId() = 0;
    // The reply to request `id` is read by the reply handler of `type`.
    virtual void AddTaskList(uint32_t id, TaskType type) = 0;
    virtual void RemoveTaskList(const HLTASK& task) = 0;
    // A request refused before it went out: its ticket holder hears why, or else an alert
    // says it.
    virtual void RefuseRequest(uint16_t type, const std::string& text) = 0;
    virtual int32_t ServerVersion() const = 0;
    // Where the connection goes, for a transfer of its own (port + 1), and the certificate
    // fingerprint it was trusted by ("" without TLS).
    virtual std::string ServerAddress() const = 0;
    virtual uint16_t ServerPort() const = 0;
    virtual std::string ServerFingerprint() const = 0;
    // The server lists files with their dates (the extended layout).
    virtual bool IsKobaltrineMode() const = 0;
    // False once the connection is closing: a long walk over a received list stops then.
    virtual bool Walking() const = 0;

protected:
    ~EngineSession() = default;
};

// Everything a handler of one area is given: the session, where events go, the server's text
// encoding, the settings and the clock. The list lock guards every handler's pending list.
struct EngineContext {
    EngineSession& session;
    const EventSink& events;
    const WireText& text;
    HPrefs& prefs;
    const EngineClock& clock;
    kit::Locker& listLock;
};

}  // namespace hl
