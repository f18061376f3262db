#include "store/KnownServers.h"

#include "kit/AtomicFile.h"
#include "kit/Paths.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "# host port SHA-256 fingerprint of the certificate trusted\n";

struct Entry {
    std::string host;
    uint16_t port = 0;
    std::string fingerprint;
};

// An entry line: three fields split by blanks, a port of 1 to 65535, and hex pairs.
bool ParseLine(const std::string& line, Entry* entry)
{
    std::istringstream in(line);
    std::string host, port, fingerprint, extra;
    if (!(in >> host >> port >> fingerprint) || (in >> extra) || host[0] == '#') return false;
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long number = std::stoul(port);
    if (number == 0 || number > 65535) return false;
    for (char c : fingerprint) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':') return false;
    }
    entry->host = KnownServers::HostKey(host);
    entry->port = uint16_t(number);
    entry->fingerprint = fingerprint;
    return true;
}

bool SameFingerprint(std::string_view a, std::string_view b)
{
    auto squeeze = [](std::string_view text) {
        std::string out;
        for (char c : text) {
            if (c != ':') out += char(std::toupper(static_cast<unsigned char>(c)));
        }
        return out;
    };
    return squeeze(a) == squeeze(b);
}

std::vector<std::string> ReadLines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

fs::path KnownServers::DefaultFile()
{
    return kit::Paths::UserDataDir() / "known_servers";
}

KnownServers::KnownServers(fs::path file) : m_file(std::move(file)) {}

std::string KnownServers::HostKey(std::string_view host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::string key;
    for (char c : host) key += char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

KnownServers::Lookup KnownServers::Check(std::string_view host, uint16_t port,
                                         std::string_view fingerprint) const
{
    const std::string key = HostKey(host);
    const std::vector<std::string> lines = ReadLines(m_file);
    for (size_t i = 0; i < lines.size(); ++i) {
        Entry entry;
        if (!ParseLine(lines[i], &entry) || entry.host != key || entry.port != port) continue;
        const Match match =
            SameFingerprint(entry.fingerprint, fingerprint) ? Match::Same : Match::Changed;
        return {match, entry.fingerprint, int(i + 1)};
    }
    return {};
}

bool KnownServers::Remember(std::string_view host, uint16_t port, std::string_view fingerprint,
                            std::string* error) const
{
    const std::string key = HostKey(host);
    std::vector<std::string> lines = ReadLines(m_file);
    const std::string entryLine = key + " " + std::to_string(port) + " " + std::string(fingerprint);
    bool replaced = false;
    std::string text;
    if (lines.empty()) text = kHeader;
    for (const std::string& line : lines) {
        Entry entry;
        if (ParseLine(line, &entry) && entry.host == key && entry.port == port) {
            // One entry per server: the first takes the new fingerprint, any others go.
            if (replaced) continue;
            text += entryLine + "\n";
            replaced = true;
            continue;
        }
        text += line + "\n";
    }
    if (!replaced) text += entryLine + "\n";
    if (!kit::Paths::EnsureDir(m_file.parent_path(), 0700) ||
        !kit::WriteFileAtomically(m_file, text, 0600)) {
        if (error) *error = "Could not write " + m_file.string() + ".";
        return false;
    }
    return true;
}
