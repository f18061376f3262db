#pragma once

#include <filesystem>
#include <memory>
#include <string>

class HPrefs;

// The terminal client's settings: the desktop program's settings file, read into a store of
// this run's own, so that the command line's choices (encoding, nick, icon) apply to this run
// only and the user's file is never written.
//
// The store lives over a private folder (mode 0700, in $XDG_RUNTIME_DIR or the temporary
// folder) that holds a copy of the user's file only while the store loads it and again while
// the store saves on its way out; the folder goes with this object.
class CliSettings {
public:
    CliSettings();
    ~CliSettings();
    CliSettings(const CliSettings&) = delete;
    CliSettings& operator=(const CliSettings&) = delete;

    // False when no private folder could be made; Error() says why.
    bool IsValid() const { return m_prefs != nullptr; }
    HPrefs& Prefs() { return *m_prefs; }
    const std::string& Error() const { return m_error; }
    // Set when the user's file exists but could not be read: the defaults are used instead.
    const std::string& Warning() const { return m_warning; }

    // Where the desktop program keeps its settings ($XDG_CONFIG_HOME honoured).
    static std::filesystem::path UserFile();

private:
    bool CopyUserFile(const std::filesystem::path& to);

    std::filesystem::path m_folder;
    std::unique_ptr<HPrefs> m_prefs;
    std::string m_error;
    std::string m_warning;
};
