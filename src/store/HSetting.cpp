#include "store/HSetting.h"

#include "kit/AtomicFile.h"
#include "kit/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool ReadWhole(const fs::path& path, std::string* out, bool* opened)
{
    std::ifstream in(path, std::ios::binary);
    *opened = bool(in);
    if (!in) return false;
    // Never read more than a message may hold; a bigger file is damaged anyway.
    std::string data;
    char buffer[65536];
    while (in && data.size() <= kit::Message::kMaxFlatSize) {
        in.read(buffer, sizeof buffer);
        data.append(buffer, size_t(in.gcount()));
    }
    *out = std::move(data);
    return true;
}

}  // namespace

HSetting::HSetting(std::string fileName, std::string folderName, fs::path settingsDir)
    : m_folderName(std::move(folderName)),
      m_fileName(std::move(fileName)),
      m_settingsDir(std::move(settingsDir))
{
}

HSetting::~HSetting()
{
    StorePrefs();
}

void HSetting::MakeDefault()
{
    fs::path dir = m_settingsDir.empty() ? kit::Paths::SettingsDir() : m_settingsDir;
    if (!m_folderName.empty()) dir /= m_folderName;
    if (!kit::Paths::EnsureDir(dir, 0700)) return;

    const fs::path file = dir / m_fileName;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec))) {
        m_entry = file;
        LoadPrefs();
        return;
    }
    if (m_storeFirstLater) {
        // No file until there is something to put in it: a run that dies first leaves the
        // next start a first start.
        kit::AutoLock lock(*this);
        m_entry = file;
        m_firstStart = true;
        m_neverStored = true;
        m_values = m_defaults;
        return;
    }
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    close(fd);
    m_entry = file;
    m_firstStart = true;
    {
        kit::AutoLock lock(*this);
        m_values = m_defaults;
    }
    StorePrefs();
}

void HSetting::LoadPrefs()
{
    kit::AutoLock lock(*this);
    if (m_neverStored) return;  // the defaults in memory are all there is
    std::string data;
    bool opened = false;
    if (m_entry.empty() || !ReadWhole(m_entry, &data, &opened)) {
        Alert();
        return;
    }
    kit::Message loaded;
    if (!loaded.Unflatten(data)) loaded.MakeEmpty();
    m_values = std::move(loaded);
}

void HSetting::StorePrefs()
{
    kit::AutoLock lock(*this);
    if (m_entry.empty() || !kit::WriteFileAtomically(m_entry, m_values.Flatten(), 0600)) {
        Alert();
        return;
    }
    m_neverStored = false;
}

bool HSetting::ReadFile(const fs::path& path, kit::Message* out)
{
    std::string data;
    bool opened = false;
    if (!ReadWhole(path, &data, &opened)) return false;
    if (!out->Unflatten(data)) out->MakeEmpty();
    return true;
}

void HSetting::Alert() const
{
    if (m_alert)
        m_alert("", kNotFoundText);
    else
        std::cerr << kNotFoundText << "\n";
}

void HSetting::PrintToStream(std::ostream& out) const
{
    out << "\nDefault Settings\n";
    m_defaults.PrintToStream(out);
    out << "\nUser Settings\n";
    // A dump may end up in a log or a bug report: the firewall password is not shown.
    kit::Message shown = m_values;
    if (shown.HasField("firewall_password")) shown.ReplaceString("firewall_password", "********");
    shown.PrintToStream(out);
}

void HSetting::PrintToStream() const
{
    PrintToStream(std::cout);
}

template <typename Add>
void HSetting::Set(const char* key, Add add)
{
    kit::AutoLock lock(*this);
    m_values.RemoveData(key);
    add(m_values);
}

void HSetting::SetData(const char* k, const std::string& v)
{
    Set(k, [&](kit::Message& m) { m.AddString(k, v); });
}
void HSetting::SetData(const char* k, int32_t v)
{
    Set(k, [&](kit::Message& m) { m.AddInt32(k, v); });
}
void HSetting::SetData(const char* k, int16_t v)
{
    Set(k, [&](kit::Message& m) { m.AddInt16(k, v); });
}
void HSetting::SetData(const char* k, int8_t v)
{
    Set(k, [&](kit::Message& m) { m.AddInt8(k, v); });
}
void HSetting::SetData(const char* k, bool v)
{
    Set(k, [&](kit::Message& m) { m.AddBool(k, v); });
}
void HSetting::SetData(const char* k, float v)
{
    Set(k, [&](kit::Message& m) { m.AddFloat(k, v); });
}
void HSetting::SetData(const char* k, const kit::Rect& v)
{
    Set(k, [&](kit::Message& m) { m.AddRect(k, v); });
}
void HSetting::SetData(const char* k, const kit::Point& v)
{
    Set(k, [&](kit::Message& m) { m.AddPoint(k, v); });
}

void HSetting::SetData(const char* key, const char* text)
{
    SetData(key, std::string(text ? text : ""));
}

void HSetting::SetData(const char* key, const kit::Color& c)
{
    SetData(key, int32_t((uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue));
}

void HSetting::SetData(const char* key, const void* bytes, size_t size, uint32_t typeCode)
{
    Set(key, [&](kit::Message& m) { m.AddData(key, typeCode, bytes, size); });
}

template <typename T>
bool HSetting::Get(const char* key, T* out,
                   bool (kit::Message::*find)(std::string_view, T*, size_t) const) const
{
    kit::AutoLock lock(Lock());
    return (m_values.*find)(key, out, 0) || (m_defaults.*find)(key, out, 0);
}

bool HSetting::GetData(const char* k, std::string* o) const
{
    return Get(k, o, &kit::Message::FindString);
}
bool HSetting::GetData(const char* k, int32_t* o) const
{
    return Get(k, o, &kit::Message::FindInt32);
}
bool HSetting::GetData(const char* k, int16_t* o) const
{
    return Get(k, o, &kit::Message::FindInt16);
}
bool HSetting::GetData(const char* k, int8_t* o) const
{
    return Get(k, o, &kit::Message::FindInt8);
}
bool HSetting::GetData(const char* k, bool* o) const
{
    return Get(k, o, &kit::Message::FindBool);
}
bool HSetting::GetData(const char* k, float* o) const
{
    return Get(k, o, &kit::Message::FindFloat);
}
bool HSetting::GetData(const char* k, kit::Rect* o) const
{
    return Get(k, o, &kit::Message::FindRect);
}
bool HSetting::GetData(const char* k, kit::Point* o) const
{
    return Get(k, o, &kit::Message::FindPoint);
}
bool HSetting::GetData(const char* k, kit::RawData* o) const
{
    return Get(k, o, &kit::Message::FindData);
}

bool HSetting::GetData(const char* key, kit::Color* out) const
{
    int32_t packed;
    if (!GetData(key, &packed)) return false;
    out->red = uint8_t(packed >> 16);
    out->green = uint8_t(packed >> 8);
    out->blue = uint8_t(packed);
    return true;
}

std::string HSetting::GetString(const char* key) const
{
    std::string v;
    GetData(key, &v);
    return v;
}

int32_t HSetting::GetInt32(const char* key) const
{
    int32_t v = 0;
    GetData(key, &v);
    return v;
}

bool HSetting::GetBool(const char* key) const
{
    bool v = false;
    GetData(key, &v);
    return v;
}

float HSetting::GetFloat(const char* key) const
{
    float v = 0;
    GetData(key, &v);
    return v;
}

kit::Rect HSetting::GetRect(const char* key) const
{
    kit::Rect v;
    GetData(key, &v);
    return v;
}

kit::Color HSetting::GetColor(const char* key) const
{
    kit::Color v;
    GetData(key, &v);
    return v;
}

void HSetting::SetDefaultData(const char* key, const void* bytes, ssize_t size)
{
    m_defaults.AddData(key, kAnyType, bytes, size > 0 ? size_t(size) : 0);
}

void HSetting::SetAlertHandler(AlertHandler handler)
{
    kit::AutoLock lock(*this);
    m_alert = std::move(handler);
}

fs::path HSetting::FilePath() const
{
    kit::AutoLock lock(Lock());
    return m_entry;
}

bool HSetting::HasFile() const
{
    return !FilePath().empty();
}

kit::Message HSetting::UserValues() const
{
    kit::AutoLock lock(Lock());
    return m_values;
}

kit::Message HSetting::DefaultValues() const
{
    kit::AutoLock lock(Lock());
    return m_defaults;
}
