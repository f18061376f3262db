#include "cli/CliSettings.h"

#include "kit/Paths.h"
#include "store/HPrefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path TemporaryRoot()
{
    // The runtime folder is the user's own and is emptied at logout.
    std::error_code error;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        if (fs::is_directory(runtime, error)) return runtime;
    }
    fs::path temporary = fs::temp_directory_path(error);
    return error ? fs::path("/tmp") : temporary;
}

}  // namespace

fs::path CliSettings::UserFile()
{
    return kit::Paths::SettingsDir() / HPrefs::kFileName;
}

CliSettings::CliSettings()
{
    std::string pattern = (TemporaryRoot() / "kobaltrine-cli-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        m_error = "cannot make a private settings folder in " + TemporaryRoot().string() + ": " +
                  std::strerror(errno);
        return;
    }
    m_folder = name.data();
    const fs::path copy = m_folder / HPrefs::kFileName;
    CopyUserFile(copy);
    m_prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", HPrefs::Environment{}, m_folder);
    // Loaded: the copy (which may hold passwords) need not stay on disk while the client runs.
    std::error_code error;
    fs::remove(copy, error);
}

CliSettings::~CliSettings()
{
    // The store saves into the private folder as it goes; then the folder goes.
    m_prefs.reset();
    if (!m_folder.empty()) {
        std::error_code error;
        fs::remove_all(m_folder, error);
    }
}

bool CliSettings::CopyUserFile(const fs::path& to)
{
    const fs::path from = UserFile();
    std::error_code error;
    if (!fs::exists(from, error)) return false;
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        m_warning = "cannot read " + from.string() + "; the default settings are used";
        return false;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_warning = "cannot copy " + from.string() + "; the default settings are used";
        return false;
    }
    size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    close(fd);
    if (written == data.size()) return true;
    m_warning = "cannot copy " + from.string() + "; the default settings are used";
    fs::remove(to, error);
    return false;
}
