#pragma once

#include "kit/FourCC.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The program's nine sound events: the code that asks for the sound, the event's name (what
// the user sees when assigning a sound to it) and its default file. Registration order.
struct SoundEvent {
    uint32_t code;
    const char* name;   // also names its settings key: never change it
    const char* label;  // what the sounds dialog shows
    // The default file as it has always been named. Two events share one sound, so there are
    // eight default files for nine events.
    const char* file;
};

inline constexpr SoundEvent kSoundEvents[] = {
    {kit::FourCC("SDCH"), "Kobaltrine Chat", "Chat", "chat.aiff"},
    {kit::FourCC("SDPN"), "Kobaltrine Post News", "News posted", "newspost.aiff"},
    {kit::FourCC("SDSM"), "Kobaltrine Message", "Private message", "srvmsg.aiff"},
    {kit::FourCC("SDIV"), "Kobaltrine Invitation", "Invitation", "invitation.aiff"},
    {kit::FourCC("SDLI"), "Kobaltrine Login", "User joins", "user_login.aiff"},
    {kit::FourCC("SDLO"), "Kobaltrine Logout", "User leaves", "user_logout.aiff"},
    {kit::FourCC("SDLD"), "Kobaltrine Join", "Logged in", "logged-in.aiff"},
    {kit::FourCC("SDDN"), "Kobaltrine Transfer Done", "Transfer done", "File transfer done.aiff"},
    {kit::FourCC("SDNT"), "Kobaltrine Chat contain nick", "Chat mentions my nick",
     "invitation.aiff"},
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

// The settings key that holds the user's own file for an event: "sound_" and the event's name
// in lower case with underscores ("sound_kobaltrine_chat"). Empty or missing: the default.
inline std::string SoundSettingsKey(const SoundEvent& event)
{
    std::string key = "sound_";
    for (const char* p = event.name; *p; ++p)
        key += (*p == ' ') ? '_' : char(std::tolower(static_cast<unsigned char>(*p)));
    return key;
}

// The name of the shipped default file in the "Sounds" data folder: "chat.aiff" -> "chat.wav".
inline std::string ShippedSoundFile(const SoundEvent& event)
{
    std::string_view file = event.file;
    const std::size_t dot = file.rfind('.');
    if (dot != std::string_view::npos) file = file.substr(0, dot);
    return std::string(file) + std::string(kShippedSoundExtension);
}

// The file an event plays: the user's own when it names a file that is there, else the shipped
// default in soundDir when that is there, else none (empty).
inline std::filesystem::path ResolveSoundFile(const SoundEvent& event, const std::string& own,
                                              const std::filesystem::path& soundDir)
{
    std::error_code ec;
    if (!own.empty() && std::filesystem::is_regular_file(own, ec)) return own;
    const std::filesystem::path shipped = soundDir / ShippedSoundFile(event);
    if (std::filesystem::is_regular_file(shipped, ec)) return shipped;
    return {};
}
