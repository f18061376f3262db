#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The certificate fingerprints of the TLS servers the user has trusted, one line per host and
// port, in a text file a person can read and edit:
//
//   # host port SHA-256 fingerprint
//   hotline.example.org 5600 3F:A1:...:09
//
// Lines that do not read as an entry (comments, blank or mangled lines) are kept as they are
// and otherwise skipped. The file is read afresh on every call and written whole, private to
// its owner.
class KnownServers {
public:
    enum class Match { Unknown, Same, Changed };
    struct Lookup {
        Match match = Match::Unknown;
        std::string stored;  // the fingerprint on file, when there is one
        int line = 0;        // its line number, from 1
    };

    // DataHome()/kobaltrine/known_servers.
    static std::filesystem::path DefaultFile();

    explicit KnownServers(std::filesystem::path file = DefaultFile());

    const std::filesystem::path& File() const { return m_file; }

    Lookup Check(std::string_view host, uint16_t port, std::string_view fingerprint) const;
    // Adds the entry, or replaces the fingerprint of the one on file. False with *error set
    // when the file cannot be written; the old file is then left as it was.
    bool Remember(std::string_view host, uint16_t port, std::string_view fingerprint,
                  std::string* error = nullptr) const;

    // Host names compare without case, and an IPv6 literal with or without its brackets.
    static std::string HostKey(std::string_view host);

private:
    std::filesystem::path m_file;
};
