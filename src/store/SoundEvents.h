#pragma once

#include "kit/FourCC.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The program's nine sound events: the code that asks for the sound, the event's name (what
// the user sees when assigning a sound to it) and its default file. Registration order.
struct SoundEvent {
    uint32_t code;
    const char* name;
    // The default file as it has always been named. Two events share one sound, so there are
    // eight default files for nine events.
    const char* file;
};

inline constexpr SoundEvent kSoundEvents[] = {
    {kit::FourCC("SDCH"), "Kobaltrine Chat", "chat.aiff"},
    {kit::FourCC("SDPN"), "Kobaltrine Post News", "newspost.aiff"},
    {kit::FourCC("SDSM"), "Kobaltrine Message", "srvmsg.aiff"},
    {kit::FourCC("SDIV"), "Kobaltrine Invitation", "invitation.aiff"},
    {kit::FourCC("SDLI"), "Kobaltrine Login", "user_login.aiff"},
    {kit::FourCC("SDLO"), "Kobaltrine Logout", "user_logout.aiff"},
    {kit::FourCC("SDLD"), "Kobaltrine Join", "logged-in.aiff"},
    {kit::FourCC("SDDN"), "Kobaltrine Transfer Done", "File transfer done.aiff"},
    {kit::FourCC("SDNT"), "Kobaltrine Chat contain nick", "invitation.aiff"},
};

inline constexpr std::size_t kSoundEventCount = sizeof(kSoundEvents) / sizeof(kSoundEvents[0]);

// The default sounds ship as 16-bit PCM WAV, which every sound library reads; the files keep
// their base names.
inline constexpr std::string_view kShippedSoundExtension = ".wav";

// The event of a sound code, or nullptr.
constexpr const SoundEvent* FindSoundEvent(uint32_t code)
{
    for (const SoundEvent& e : kSoundEvents) {
        if (e.code == code) return &e;
    }
    return nullptr;
}

// The name of the shipped default file in the "Sounds" data folder: "chat.aiff" -> "chat.wav".
inline std::string ShippedSoundFile(const SoundEvent& event)
{
    std::string_view file = event.file;
    const std::size_t dot = file.rfind('.');
    if (dot != std::string_view::npos) file = file.substr(0, dot);
    return std::string(file) + std::string(kShippedSoundExtension);
}
