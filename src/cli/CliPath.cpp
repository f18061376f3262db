#include "cli/CliPath.h"

std::vector<std::string> CliPath::Levels(std::string_view path)
{
    std::vector<std::string> levels;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) levels.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return levels;
}

bool CliPath::IsValid(std::string_view path)
{
    return path.find(kRemoteSeparator) == std::string_view::npos;
}

bool CliPath::IsSendable(std::string_view path, const CliText& text)
{
    for (const std::string& level : Levels(path)) {
        if (text.Wire(level).find(kRemoteSeparator) != std::string::npos) return false;
    }
    return true;
}

std::string CliPath::ToRemote(const std::vector<std::string>& levels, const CliText& text)
{
    std::string remote;
    for (const std::string& level : levels) {
        if (!remote.empty()) remote += kRemoteSeparator;
        remote += text.Wire(level);
    }
    return remote;
}

hl::WirePath CliPath::Typed(const std::vector<std::string>& levels)
{
    hl::WirePath path;
    for (const std::string& level : levels) path.push_back(hl::WireName::Typed(level));
    return path;
}

std::string CliPath::ToRemote(std::string_view path, const CliText& text)
{
    return ToRemote(Levels(path), text);
}
