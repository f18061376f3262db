#pragma once

#include "kit/Geometry.h"
#include "kit/Locker.h"
#include "kit/Message.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

#include <sys/types.h>

// A store of typed values under text keys: user values over built-in defaults, kept in one
// settings file. Every accessor holds the store's recursive lock, so any thread may use it.
class HSetting : public kit::Locker {
public:
    // Told when the settings file cannot be read or written; the store goes on with what it
    // holds. Called with the lock held, so it must not wait for another thread that uses the
    // store (post an alert, don't show one here).
    using AlertHandler = std::function<void(const std::string& title, const std::string& text)>;

    static constexpr const char* kNotFoundText = "Error...\nThe setting file is not found.";

    // An empty settingsDir means the user settings folder.
    HSetting(std::string fileName, std::string folderName = {},
             std::filesystem::path settingsDir = {});
    virtual ~HSetting();
    HSetting(const HSetting&) = delete;
    HSetting& operator=(const HSetting&) = delete;

    // Finds or creates the settings file; loads it, or fills a new one with every default.
    virtual void MakeDefault();
    // A first start keeps its defaults in memory and writes the new file with the first
    // StorePrefs (a program that stores its first window's frame at once writes once); the
    // call comes before MakeDefault.
    void StoreFirstStartLater() { m_storeFirstLater = true; }
    void LoadPrefs();
    // The settings file did not exist and this run created it: the program's very first start.
    bool FirstStart() const { return m_firstStart; }
    void StorePrefs();
    void PrintToStream(std::ostream& out) const;
    void PrintToStream() const;

    void SetData(const char* key, const char* text);  // null is stored as ""
    void SetData(const char* key, const std::string& text);
    void SetData(const char* key, int32_t value);
    void SetData(const char* key, int16_t value);
    void SetData(const char* key, int8_t value);
    void SetData(const char* key, bool value);
    void SetData(const char* key, float value);
    void SetData(const char* key, const kit::Rect& value);
    void SetData(const char* key, const kit::Point& value);
    void SetData(const char* key, const kit::Color& value);  // as int32 0x00RRGGBB
    void SetData(const char* key, const void* bytes, size_t size, uint32_t typeCode = kAnyType);

    // Each getter fills *out from the user values, else from the defaults; false (and *out
    // untouched) when neither holds a value of that type under the key.
    bool GetData(const char* key, std::string* out) const;
    bool GetData(const char* key, int32_t* out) const;
    bool GetData(const char* key, int16_t* out) const;
    bool GetData(const char* key, int8_t* out) const;
    bool GetData(const char* key, bool* out) const;
    bool GetData(const char* key, float* out) const;
    bool GetData(const char* key, kit::Rect* out) const;
    bool GetData(const char* key, kit::Point* out) const;
    bool GetData(const char* key, kit::Color* out) const;  // alpha is left as it was
    bool GetData(const char* key, kit::RawData* out) const;

    // Shorthands for the common types.
    std::string GetString(const char* key) const;
    int32_t GetInt32(const char* key) const;
    bool GetBool(const char* key) const;
    float GetFloat(const char* key) const;
    kit::Rect GetRect(const char* key) const;
    kit::Color GetColor(const char* key) const;

    void SetDefaultData(const char* key, const void* bytes, ssize_t size);

    void SetAlertHandler(AlertHandler handler);
    std::filesystem::path FilePath() const;
    bool HasFile() const;
    // A copy of the user values, for whoever must see exactly what the file holds.
    kit::Message UserValues() const;
    // A copy of the built-in defaults, for putting a settings form back to them.
    kit::Message DefaultValues() const;

    // Reads a settings file in the store's form without a store (the upload thread reads
    // "sock5" this way). False when the file cannot be opened; damaged content gives an empty
    // message and true, as it does for the store.
    static bool ReadFile(const std::filesystem::path& path, kit::Message* out);

    static constexpr uint32_t kAnyType = 0x414E5954;  // 'ANYT'

protected:
    kit::Message& Defaults() { return m_defaults; }

private:
    template <typename T>
    bool Get(const char* key, T* out,
             bool (kit::Message::*find)(std::string_view, T*, size_t) const) const;
    template <typename Add>
    void Set(const char* key, Add add);
    void Alert() const;
    // The lock guards const readers too.
    kit::Locker& Lock() const { return const_cast<HSetting&>(*this); }

    kit::Message m_defaults;
    std::filesystem::path m_entry;  // empty until the file is found or created
    bool m_firstStart = false;
    bool m_storeFirstLater = false;
    bool m_neverStored = false;  // a first start's defaults wait for their first store
    kit::Message m_values;
    std::string m_folderName;
    std::string m_fileName;
    std::filesystem::path m_settingsDir;
    AlertHandler m_alert;
};
