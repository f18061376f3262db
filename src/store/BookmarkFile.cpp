#include "store/BookmarkFile.h"

#include "kit/AtomicFile.h"
#include "kit/Paths.h"

#include <sys/xattr.h>

#include <cctype>
#include <charconv>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kScheme = "hotline://";
constexpr std::string_view kTlsScheme = "hotlines://";

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string PercentEncode(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (IsUnreserved(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> PercentDecode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

std::string BookmarkFile::CheckName(std::string_view name)
{
    if (name.empty()) return "A bookmark needs a name.";
    if (name == "." || name == "..") return "A bookmark cannot be named \".\" or \"..\".";
    if (name.find('/') != std::string_view::npos) return "A bookmark name cannot contain \"/\".";
    if (name.find('\0') != std::string_view::npos) return "A bookmark name cannot contain NUL.";
    if (name.size() > 255) return "A bookmark name can be at most 255 bytes long.";
    return {};
}

kit::Message BookmarkFile::ToMessage(const Bookmark& b)
{
    kit::Message m(0);
    m.AddString("address", b.address);
    m.AddString("login", b.login);
    m.AddString("password", b.password);
    m.AddInt16("port", int16_t(b.port));
    m.AddBool("tls", b.tls);
    m.AddBool("keep_history", b.keepHistory);
    return m;
}

std::optional<Bookmark> BookmarkFile::FromMessage(const kit::Message& m)
{
    Bookmark b;
    int16_t port;
    if (!m.FindString("address", &b.address) || !m.FindInt16("port", &port)) return std::nullopt;
    b.port = uint16_t(port);
    m.FindString("login", &b.login);
    m.FindString("password", &b.password);
    m.FindBool("tls", &b.tls);
    m.FindBool("keep_history", &b.keepHistory);
    return b;
}

bool BookmarkFile::Save(const fs::path& folder, std::string_view name, const Bookmark& bookmark,
                        std::string* error)
{
    if (std::string why = CheckName(name); !why.empty()) {
        if (error) *error = why;
        return false;
    }
    if (!kit::Paths::EnsureDir(folder, 0700)) {
        if (error) *error = "Could not create the bookmark folder " + folder.string() + ".";
        return false;
    }
    const fs::path file = folder / std::string(name);
    if (!kit::WriteFileAtomically(file, ToMessage(bookmark).Flatten(), 0600)) {
        if (error) *error = "Could not write the bookmark " + file.string() + ".";
        return false;
    }
    // Lets file managers that read the attribute know the type without guessing.
    setxattr(file.c_str(), "user.mime_type", kMimeType, std::char_traits<char>::length(kMimeType),
             0);
    return true;
}

bool BookmarkFile::Remove(const fs::path& folder, std::string_view name, std::string* error)
{
    if (std::string why = CheckName(name); !why.empty()) {
        if (error) *error = why;
        return false;
    }
    const fs::path file = folder / std::string(name);
    std::error_code ec;
    if (!fs::remove(file, ec)) {
        if (error)
            *error =
                ec ? "Could not delete the bookmark " + file.string() + ": " + ec.message() + "."
                   : "There is no bookmark " + std::string(name) + ".";
        return false;
    }
    return true;
}

BookmarkFile::LoadStatus BookmarkFile::Load(const fs::path& file, Bookmark* out)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return LoadStatus::CannotOpen;
    std::string data;
    char buffer[4096];
    // A bookmark is tiny; anything near the message limit is not one.
    while (in && data.size() <= kit::Message::kMaxFlatSize) {
        in.read(buffer, sizeof buffer);
        data.append(buffer, size_t(in.gcount()));
    }
    if (in.bad()) return LoadStatus::CannotOpen;
    kit::Message m;
    if (!m.Unflatten(data)) return LoadStatus::Bad;
    auto b = FromMessage(m);
    if (!b) return LoadStatus::Bad;
    if (!IsPort(b->port)) return LoadStatus::BadPort;
    *out = std::move(*b);
    return LoadStatus::Ok;
}

std::vector<std::string> BookmarkFile::List(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.') names.push_back(std::move(name));
    }
    return names;
}

std::optional<Bookmark> BookmarkFile::ParseUrl(std::string_view url, std::string* portError)
{
    const bool tls = StartsWithNoCase(url, kTlsScheme);
    if (!tls && !StartsWithNoCase(url, kScheme)) return std::nullopt;
    std::string_view rest = url.substr(tls ? kTlsScheme.size() : kScheme.size());
    if (size_t slash = rest.find('/'); slash != std::string_view::npos) {
        if (rest.find_first_not_of('/', slash) != std::string_view::npos) return std::nullopt;
        rest = rest.substr(0, slash);
    }
    Bookmark b;
    b.tls = tls;
    b.port = tls ? kDefaultTlsPort : kDefaultPort;
    if (size_t at = rest.rfind('@'); at != std::string_view::npos) {
        std::string_view user = rest.substr(0, at);
        rest = rest.substr(at + 1);
        std::string_view login = user, password;
        if (size_t colon = user.find(':'); colon != std::string_view::npos) {
            login = user.substr(0, colon);
            password = user.substr(colon + 1);
        }
        auto l = PercentDecode(login), p = PercentDecode(password);
        if (!l || !p) return std::nullopt;
        b.login = *l;
        b.password = *p;
    }
    std::string_view host = rest, port;
    if (!rest.empty() && rest[0] == '[') {
        size_t close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = rest.substr(1, close - 1);
        std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else if (size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    auto decodedHost = PercentDecode(host);
    if (!decodedHost || decodedHost->empty()) return std::nullopt;
    // No host name holds a control byte; "%00" would also make the lookup stop there and
    // connect to another host than the one the address shows.
    for (unsigned char c : *decodedHost)
        if (c < 0x20 || c == 0x7F) return std::nullopt;
    // Brackets hold an IPv6 address and nothing else; outside them a colon or bracket is not
    // part of any host name, and the address would not print back as the same bookmark.
    const bool bracketed = !rest.empty() && rest[0] == '[';
    if (bracketed ? decodedHost->find_first_not_of("0123456789abcdefABCDEF:.%") != std::string::npos
                  : decodedHost->find_first_of(":[]") != std::string::npos)
        return std::nullopt;
    b.address = *decodedHost;
    if (!port.empty()) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (end != port.data() + port.size() || ec == std::errc::invalid_argument)
            return std::nullopt;
        if (ec == std::errc::result_out_of_range || !IsPort(long(value))) {
            if (portError) *portError = kBadPortText;
            return std::nullopt;
        }
        b.port = uint16_t(value);
    }
    return b;
}

std::string BookmarkFile::FormatUrl(const Bookmark& b)
{
    std::string url(b.tls ? kTlsScheme : kScheme);
    if (!b.login.empty() || !b.password.empty()) {
        url += PercentEncode(b.login);
        if (!b.password.empty()) url += ":" + PercentEncode(b.password);
        url += "@";
    }
    if (b.address.find(':') != std::string::npos) {
        // Inside the brackets only a zone's "%" needs writing out: the parser decodes there too.
        std::string inner;
        for (const char c : b.address) inner += c == '%' ? std::string("%25") : std::string(1, c);
        url += "[" + inner + "]";
    } else
        url += PercentEncode(b.address);
    if (b.port != (b.tls ? kDefaultTlsPort : kDefaultPort)) url += ":" + std::to_string(b.port);
    url += "/";
    return url;
}

std::string BookmarkFile::PasswordKey(std::string_view address, uint16_t port,
                                      std::string_view login)
{
    // Host names are the same in any case; a login is not.
    std::string host(address);
    for (char& c : host) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return std::string(login) + "@" + host + ":" + std::to_string(port);
}
