#pragma once

#include "kit/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

namespace kit {

// Raw bytes under a caller's type code (a four-character code such as 'RAWT').
struct RawData {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const RawData&) const = default;
};

enum class FieldType : uint8_t {
    String,
    Int8,
    Int16,
    Int32,
    Int64,
    Bool,
    Float,
    Double,
    Rect,
    Point,
    Raw,
    Pointer
};

const char* FieldTypeName(FieldType type);

// A message: a 32-bit code and named, typed fields, each name holding one or more values of
// one type, in the order they were added. It is what loopers, windows and the engine send each
// other, and its flattened form is the settings file, bookmark files and drag data.
class Message {
public:
    using Value = std::variant<std::string, int8_t, int16_t, int32_t, int64_t, bool, float, double,
                               Rect, Point, RawData, void*>;

    struct Field {
        std::string name;
        FieldType type;
        std::vector<Value> values;
    };

    // Unflatten refuses inputs beyond these bounds, so hostile input cannot make it allocate
    // without limit.
    static constexpr size_t kMaxFlatSize = 16 * 1024 * 1024;
    static constexpr size_t kMaxFields = 4096;
    static constexpr size_t kMaxValuesPerField = 65536;
    static constexpr int kFlatVersion = 1;

    Message() = default;
    explicit Message(uint32_t what) : what(what) {}

    uint32_t what = 0;
    // A command's number for hearing how its request ended (0: nobody waits for word of it).
    int32_t ticket = 0;

    // A message between the engine and its windows carries one typed value, its body, in place
    // of named fields. Bodies are shared, never changed after they are set, and never
    // flattened: they stay in the process.
    template <class T>
    static Message Of(uint32_t what, T body)
    {
        Message m(what);
        m.SetBody(std::move(body));
        return m;
    }
    template <class T>
    void SetBody(T body)
    {
        m_body = std::make_shared<const T>(std::move(body));
        m_bodyType = &typeid(T);
    }
    // The body when it is a T, else nullptr.
    template <class T>
    const T* Body() const
    {
        return m_bodyType != nullptr && *m_bodyType == typeid(T)
                   ? static_cast<const T*>(m_body.get())
                   : nullptr;
    }
    bool HasBody() const { return m_body != nullptr; }

    // Adders append a value under the name. They fail (false) when the name already holds values
    // of another type.
    bool AddString(std::string_view name, std::string_view value);
    bool AddInt8(std::string_view name, int8_t value);
    bool AddInt16(std::string_view name, int16_t value);
    bool AddInt32(std::string_view name, int32_t value);
    bool AddInt64(std::string_view name, int64_t value);
    bool AddBool(std::string_view name, bool value);
    bool AddFloat(std::string_view name, float value);
    bool AddDouble(std::string_view name, double value);
    bool AddRect(std::string_view name, const Rect& value);
    bool AddPoint(std::string_view name, const Point& value);
    bool AddData(std::string_view name, uint32_t typeCode, const void* bytes, size_t size);
    // In-process only: pointers are never flattened.
    bool AddPointer(std::string_view name, void* value);

    // Finders fill *out with the value at index and return true, or leave *out alone and return
    // false when there is no such value of that type.
    bool FindString(std::string_view name, std::string* out, size_t index = 0) const;
    bool FindInt8(std::string_view name, int8_t* out, size_t index = 0) const;
    bool FindInt16(std::string_view name, int16_t* out, size_t index = 0) const;
    bool FindInt32(std::string_view name, int32_t* out, size_t index = 0) const;
    bool FindInt64(std::string_view name, int64_t* out, size_t index = 0) const;
    bool FindBool(std::string_view name, bool* out, size_t index = 0) const;
    bool FindFloat(std::string_view name, float* out, size_t index = 0) const;
    bool FindDouble(std::string_view name, double* out, size_t index = 0) const;
    bool FindRect(std::string_view name, Rect* out, size_t index = 0) const;
    bool FindPoint(std::string_view name, Point* out, size_t index = 0) const;
    bool FindData(std::string_view name, RawData* out, size_t index = 0) const;
    bool FindPointer(std::string_view name, void** out, size_t index = 0) const;

    // Shorthands that return a fallback when the value is missing or of another type.
    std::string GetString(std::string_view name, std::string_view fallback = {},
                          size_t index = 0) const;
    int8_t GetInt8(std::string_view name, int8_t fallback = 0, size_t index = 0) const;
    int16_t GetInt16(std::string_view name, int16_t fallback = 0, size_t index = 0) const;
    int32_t GetInt32(std::string_view name, int32_t fallback = 0, size_t index = 0) const;
    int64_t GetInt64(std::string_view name, int64_t fallback = 0, size_t index = 0) const;
    bool GetBool(std::string_view name, bool fallback = false, size_t index = 0) const;
    float GetFloat(std::string_view name, float fallback = 0, size_t index = 0) const;
    void* GetPointer(std::string_view name, size_t index = 0) const;

    // Replace the value at index (adding it when index equals the count); false on a type
    // mismatch or an index past the end.
    bool ReplaceString(std::string_view name, std::string_view value, size_t index = 0);
    bool ReplaceInt32(std::string_view name, int32_t value, size_t index = 0);
    bool ReplaceBool(std::string_view name, bool value, size_t index = 0);

    // Makes room for `count` values in all under a name that holds values already, so that a
    // long list added one value at a time is not moved again and again.
    bool ReserveValues(std::string_view name, size_t count);

    bool HasField(std::string_view name) const { return FindField(name) != nullptr; }
    // Number of values under the name, 0 when absent.
    size_t CountValues(std::string_view name) const;
    bool TypeOf(std::string_view name, FieldType* type) const;
    // Removes one value (the field goes when its last value goes) or the whole field.
    bool RemoveData(std::string_view name, size_t index = 0);
    bool RemoveName(std::string_view name);
    void MakeEmpty();
    bool IsEmpty() const { return m_fields.empty(); }

    const std::vector<Field>& Fields() const { return m_fields; }

    // Flattened form: one JSON document (compact, UTF-8) that records a version and every
    // field with its type. Pointer fields are left out.
    std::string Flatten() const;
    // Replaces this message by the flattened one; on damaged input returns false, leaves this
    // message unchanged and, when error is given, says what was wrong.
    bool Unflatten(std::string_view flat, std::string* error = nullptr);

    void PrintToStream(std::ostream& out) const;
    void PrintToStream() const;

    bool operator==(const Message& other) const;

private:
    const Field* FindField(std::string_view name) const;
    Field* FindField(std::string_view name);
    bool AddValue(std::string_view name, FieldType type, Value value);
    // The same, building the value in its place.
    template <typename Stored, typename Arg>
    bool AddAs(std::string_view name, FieldType type, Arg&& arg);
    const Value* FindValue(std::string_view name, FieldType type, size_t index) const;
    bool ReplaceValue(std::string_view name, FieldType type, Value value, size_t index);

    std::vector<Field> m_fields;
    std::shared_ptr<const void> m_body;
    const std::type_info* m_bodyType = nullptr;
};

}  // namespace kit
