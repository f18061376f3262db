#include "kit/Message.h"

#include "kit/Base64.h"
#include "kit/FourCC.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>

namespace kit {

using json = nlohmann::json;

namespace {

constexpr const char* kFormatKey = "kobaltrine_message";
constexpr int kMaxDepth = 6;

struct TypeInfo {
    FieldType type;
    const char* name;
};

constexpr TypeInfo kTypes[] = {
    {FieldType::String, "string"}, {FieldType::Int8, "int8"},     {FieldType::Int16, "int16"},
    {FieldType::Int32, "int32"},   {FieldType::Int64, "int64"},   {FieldType::Bool, "bool"},
    {FieldType::Float, "float"},   {FieldType::Double, "double"}, {FieldType::Rect, "rect"},
    {FieldType::Point, "point"},   {FieldType::Raw, "raw"},       {FieldType::Pointer, "pointer"},
};

bool TypeFromName(const std::string& name, FieldType* type)
{
    for (const auto& t : kTypes) {
        if (name == t.name) {
            *type = t.type;
            return true;
        }
    }
    return false;
}

// JSON has no NaN or infinity; keep them as words so a round trip loses nothing.
json FloatToJson(double v)
{
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
}

bool FloatFromJson(const json& j, double* out)
{
    if (j.is_number()) {
        *out = j.get<double>();
        return true;
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan") {
            *out = NAN;
            return true;
        }
        if (s == "inf") {
            *out = INFINITY;
            return true;
        }
        if (s == "-inf") {
            *out = -INFINITY;
            return true;
        }
    }
    return false;
}

// Text is usually UTF-8 and then stays readable; wire bytes in another encoding travel as
// base64 so that nothing is lost or rewritten.
json StringToJson(const std::string& s)
{
    if (IsValidUtf8(s)) return s;
    return json{{"base64", Base64Encode(reinterpret_cast<const uint8_t*>(s.data()), s.size())}};
}

bool StringFromJson(const json& j, std::string* out)
{
    if (j.is_string()) {
        *out = j.get<std::string>();
        return true;
    }
    if (j.is_object() && j.size() == 1 && j.contains("base64") && j["base64"].is_string()) {
        auto bytes = Base64Decode(j["base64"].get_ref<const std::string&>());
        if (!bytes) return false;
        out->assign(bytes->begin(), bytes->end());
        return true;
    }
    return false;
}

template <typename T>
bool IntFromJson(const json& j, T* out)
{
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) {
            auto v = j.get<uint64_t>();
            if (v > uint64_t(std::numeric_limits<T>::max())) return false;
            *out = T(v);
            return true;
        }
        auto v = j.get<int64_t>();
        if (v < int64_t(std::numeric_limits<T>::min()) ||
            v > int64_t(std::numeric_limits<T>::max()))
            return false;
        *out = T(v);
        return true;
    }
    return false;
}

json ValueToJson(const Message::Value& value)
{
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return StringToJson(v);
            else if constexpr (std::is_same_v<T, bool>)
                return v;
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                return FloatToJson(v);
            else if constexpr (std::is_same_v<T, Rect>)
                return json::array({FloatToJson(v.left), FloatToJson(v.top), FloatToJson(v.right),
                                    FloatToJson(v.bottom)});
            else if constexpr (std::is_same_v<T, Point>)
                return json::array({FloatToJson(v.x), FloatToJson(v.y)});
            else if constexpr (std::is_same_v<T, RawData>)
                return json{{"code", v.type},
                            {"base64", Base64Encode(v.bytes.data(), v.bytes.size())}};
            else if constexpr (std::is_same_v<T, void*>)
                return nullptr;
            else
                return int64_t(v);
        },
        value);
}

bool FloatsFromJson(const json& j, size_t count, float* out)
{
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        double d;
        if (!FloatFromJson(j[i], &d)) return false;
        out[i] = float(d);
    }
    return true;
}

bool ValueFromJson(FieldType type, const json& j, Message::Value* out)
{
    switch (type) {
        case FieldType::String: {
            std::string s;
            if (!StringFromJson(j, &s)) return false;
            *out = std::move(s);
            return true;
        }
        case FieldType::Int8: {
            int8_t v;
            if (!IntFromJson(j, &v)) return false;
            *out = v;
            return true;
        }
        case FieldType::Int16: {
            int16_t v;
            if (!IntFromJson(j, &v)) return false;
            *out = v;
            return true;
        }
        case FieldType::Int32: {
            int32_t v;
            if (!IntFromJson(j, &v)) return false;
            *out = v;
            return true;
        }
        case FieldType::Int64: {
            int64_t v;
            if (!IntFromJson(j, &v)) return false;
            *out = v;
            return true;
        }
        case FieldType::Bool:
            if (!j.is_boolean()) return false;
            *out = j.get<bool>();
            return true;
        case FieldType::Float: {
            double d;
            if (!FloatFromJson(j, &d)) return false;
            *out = float(d);
            return true;
        }
        case FieldType::Double: {
            double d;
            if (!FloatFromJson(j, &d)) return false;
            *out = d;
            return true;
        }
        case FieldType::Rect: {
            float f[4];
            if (!FloatsFromJson(j, 4, f)) return false;
            *out = Rect{f[0], f[1], f[2], f[3]};
            return true;
        }
        case FieldType::Point: {
            float f[2];
            if (!FloatsFromJson(j, 2, f)) return false;
            *out = Point{f[0], f[1]};
            return true;
        }
        case FieldType::Raw: {
            if (!j.is_object() || !j.contains("code") || !j.contains("base64") ||
                !j["base64"].is_string())
                return false;
            RawData raw;
            if (!IntFromJson(j["code"], &raw.type)) return false;
            auto bytes = Base64Decode(j["base64"].get_ref<const std::string&>());
            if (!bytes) return false;
            raw.bytes = std::move(*bytes);
            *out = std::move(raw);
            return true;
        }
        case FieldType::Pointer:
            return false;
    }
    return false;
}

// Nesting is fixed and shallow; refusing deep input before parsing keeps a hostile file from
// costing a deep recursion anywhere.
bool DepthWithin(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

bool Fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
    return false;
}

}  // namespace

const char* FieldTypeName(FieldType type)
{
    for (const auto& t : kTypes)
        if (t.type == type) return t.name;
    return "?";
}

namespace {

// Names are short: compared here letter by letter, a lookup costs less than the call that a
// whole-string compare makes for every name of the same length.
bool SameName(const std::string& a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

const Message::Field* Message::FindField(std::string_view name) const
{
    for (const auto& f : m_fields)
        if (SameName(f.name, name)) return &f;
    return nullptr;
}

Message::Field* Message::FindField(std::string_view name)
{
    for (auto& f : m_fields)
        if (SameName(f.name, name)) return &f;
    return nullptr;
}

bool Message::ReserveValues(std::string_view name, size_t count)
{
    Field* f = FindField(name);
    if (!f) return false;
    f->values.reserve(std::min(count, kMaxValuesPerField));
    return true;
}

bool Message::AddValue(std::string_view name, FieldType type, Value value)
{
    if (Field* f = FindField(name)) {
        if (f->type != type) return false;
        f->values.push_back(std::move(value));
        return true;
    }
    m_fields.push_back(Field{std::string(name), type, {}});
    m_fields.back().values.push_back(std::move(value));
    return true;
}

template <typename Stored, typename Arg>
bool Message::AddAs(std::string_view name, FieldType type, Arg&& arg)
{
    Field* f = FindField(name);
    if (!f) {
        f = &m_fields.emplace_back(Field{std::string(name), type, {}});
    } else if (f->type != type) {
        return false;
    }
    f->values.emplace_back(std::in_place_type<Stored>, std::forward<Arg>(arg));
    return true;
}

const Message::Value* Message::FindValue(std::string_view name, FieldType type, size_t index) const
{
    const Field* f = FindField(name);
    if (!f || f->type != type || index >= f->values.size()) return nullptr;
    return &f->values[index];
}

bool Message::ReplaceValue(std::string_view name, FieldType type, Value value, size_t index)
{
    Field* f = FindField(name);
    if (!f) return index == 0 && AddValue(name, type, std::move(value));
    if (f->type != type || index > f->values.size()) return false;
    if (index == f->values.size())
        f->values.push_back(std::move(value));
    else
        f->values[index] = std::move(value);
    return true;
}

bool Message::AddString(std::string_view n, std::string_view v)
{
    return AddAs<std::string>(n, FieldType::String, v);
}
bool Message::AddInt8(std::string_view n, int8_t v)
{
    return AddAs<int8_t>(n, FieldType::Int8, v);
}
bool Message::AddInt16(std::string_view n, int16_t v)
{
    return AddAs<int16_t>(n, FieldType::Int16, v);
}
bool Message::AddInt32(std::string_view n, int32_t v)
{
    return AddAs<int32_t>(n, FieldType::Int32, v);
}
bool Message::AddInt64(std::string_view n, int64_t v)
{
    return AddAs<int64_t>(n, FieldType::Int64, v);
}
bool Message::AddBool(std::string_view n, bool v)
{
    return AddAs<bool>(n, FieldType::Bool, v);
}
bool Message::AddFloat(std::string_view n, float v)
{
    return AddAs<float>(n, FieldType::Float, v);
}
bool Message::AddDouble(std::string_view n, double v)
{
    return AddAs<double>(n, FieldType::Double, v);
}
bool Message::AddRect(std::string_view n, const Rect& v)
{
    return AddAs<Rect>(n, FieldType::Rect, v);
}
bool Message::AddPoint(std::string_view n, const Point& v)
{
    return AddAs<Point>(n, FieldType::Point, v);
}
bool Message::AddData(std::string_view n, uint32_t code, const void* bytes, size_t size)
{
    RawData raw;
    raw.type = code;
    if (size) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        raw.bytes.assign(p, p + size);
    }
    return AddAs<RawData>(n, FieldType::Raw, std::move(raw));
}
bool Message::AddPointer(std::string_view n, void* v)
{
    return AddAs<void*>(n, FieldType::Pointer, v);
}

template <typename T>
static bool FindAs(const Message::Value* v, T* out)
{
    if (!v) return false;
    *out = std::get<T>(*v);
    return true;
}

bool Message::FindString(std::string_view n, std::string* out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::String, i), out);
}
bool Message::FindInt8(std::string_view n, int8_t* out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::Int8, i), out);
}
bool Message::FindInt16(std::string_view n, int16_t* out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::Int16, i), out);
}
bool Message::FindInt32(std::string_view n, int32_t* out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::Int32, i), out);
}
bool Message::FindInt64(std::string_view n, int64_t* out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::Int64, i), out);
}
bool Message::FindBool(std::string_view n, bool* out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::Bool, i), out);
}
bool Message::FindFloat(std::string_view n, float* out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::Float, i), out);
}
bool Message::FindDouble(std::string_view n, double* out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::Double, i), out);
}
bool Message::FindRect(std::string_view n, Rect* out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::Rect, i), out);
}
bool Message::FindPoint(std::string_view n, Point* out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::Point, i), out);
}
bool Message::FindData(std::string_view n, RawData* out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::Raw, i), out);
}
bool Message::FindPointer(std::string_view n, void** out, size_t i) const
{
    return FindAs(FindValue(n, FieldType::Pointer, i), out);
}

std::string Message::GetString(std::string_view n, std::string_view fallback, size_t i) const
{
    std::string s;
    return FindString(n, &s, i) ? s : std::string(fallback);
}
int8_t Message::GetInt8(std::string_view n, int8_t fallback, size_t i) const
{
    FindInt8(n, &fallback, i);
    return fallback;
}
int16_t Message::GetInt16(std::string_view n, int16_t fallback, size_t i) const
{
    FindInt16(n, &fallback, i);
    return fallback;
}
int32_t Message::GetInt32(std::string_view n, int32_t fallback, size_t i) const
{
    FindInt32(n, &fallback, i);
    return fallback;
}
int64_t Message::GetInt64(std::string_view n, int64_t fallback, size_t i) const
{
    FindInt64(n, &fallback, i);
    return fallback;
}
bool Message::GetBool(std::string_view n, bool fallback, size_t i) const
{
    FindBool(n, &fallback, i);
    return fallback;
}
float Message::GetFloat(std::string_view n, float fallback, size_t i) const
{
    FindFloat(n, &fallback, i);
    return fallback;
}
void* Message::GetPointer(std::string_view n, size_t i) const
{
    void* p = nullptr;
    FindPointer(n, &p, i);
    return p;
}

bool Message::ReplaceString(std::string_view n, std::string_view v, size_t i)
{
    return ReplaceValue(n, FieldType::String, std::string(v), i);
}
bool Message::ReplaceInt32(std::string_view n, int32_t v, size_t i)
{
    return ReplaceValue(n, FieldType::Int32, v, i);
}
bool Message::ReplaceBool(std::string_view n, bool v, size_t i)
{
    return ReplaceValue(n, FieldType::Bool, v, i);
}

size_t Message::CountValues(std::string_view name) const
{
    const Field* f = FindField(name);
    return f ? f->values.size() : 0;
}

bool Message::TypeOf(std::string_view name, FieldType* type) const
{
    const Field* f = FindField(name);
    if (!f) return false;
    *type = f->type;
    return true;
}

bool Message::RemoveData(std::string_view name, size_t index)
{
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        if (it->name != name) continue;
        if (index >= it->values.size()) return false;
        it->values.erase(it->values.begin() + std::ptrdiff_t(index));
        if (it->values.empty()) m_fields.erase(it);
        return true;
    }
    return false;
}

bool Message::RemoveName(std::string_view name)
{
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        if (it->name == name) {
            m_fields.erase(it);
            return true;
        }
    }
    return false;
}

void Message::MakeEmpty()
{
    m_fields.clear();
}

std::string Message::Flatten() const
{
    json fields = json::array();
    for (const auto& f : m_fields) {
        if (f.type == FieldType::Pointer) continue;
        json values = json::array();
        for (const auto& v : f.values) values.push_back(ValueToJson(v));
        json jf = json::object();
        jf["name"] = StringToJson(f.name);
        jf["type"] = FieldTypeName(f.type);
        jf["values"] = std::move(values);
        fields.push_back(std::move(jf));
    }
    json doc = json::object();
    doc[kFormatKey] = kFlatVersion;
    doc["what"] = what;
    doc["fields"] = std::move(fields);
    // One field per line keeps files diffable without the bulk of full indentation.
    std::string out = "{\"";
    out += kFormatKey;
    out += "\":" + doc[kFormatKey].dump() + ",\"what\":" + doc["what"].dump() + ",\"fields\":[";
    bool first = true;
    for (const auto& jf : doc["fields"]) {
        out += first ? "\n" : ",\n";
        out += jf.dump();
        first = false;
    }
    out += "\n]}\n";
    return out;
}

bool Message::Unflatten(std::string_view flat, std::string* error)
{
    if (flat.size() > kMaxFlatSize) return Fail(error, "message too large");
    if (!DepthWithin(flat, kMaxDepth)) return Fail(error, "message nested too deeply");
    json doc = json::parse(flat.begin(), flat.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return Fail(error, "not a valid flattened message");
    if (!doc.is_object() || !doc.contains(kFormatKey) || !doc[kFormatKey].is_number_integer())
        return Fail(error, "not a flattened message");
    if (doc[kFormatKey].get<int64_t>() != kFlatVersion)
        return Fail(error, "unsupported message version");
    uint32_t newWhat = 0;
    if (!doc.contains("what") || !IntFromJson(doc["what"], &newWhat))
        return Fail(error, "message code missing or out of range");
    if (!doc.contains("fields") || !doc["fields"].is_array())
        return Fail(error, "message fields missing");
    const json& jfields = doc["fields"];
    if (jfields.size() > kMaxFields) return Fail(error, "too many fields");

    Message result(newWhat);
    for (const auto& jf : jfields) {
        if (!jf.is_object() || !jf.contains("name") || !jf.contains("type") ||
            !jf.contains("values") || !jf["type"].is_string() || !jf["values"].is_array())
            return Fail(error, "damaged field");
        std::string name;
        if (!StringFromJson(jf["name"], &name)) return Fail(error, "damaged field name");
        FieldType type;
        if (!TypeFromName(jf["type"].get<std::string>(), &type) || type == FieldType::Pointer)
            return Fail(error, "unknown type of field \"" + name + "\"");
        const json& jvalues = jf["values"];
        if (jvalues.empty() || jvalues.size() > kMaxValuesPerField)
            return Fail(error, "bad value count in field \"" + name + "\"");
        if (result.HasField(name)) return Fail(error, "field \"" + name + "\" given twice");
        for (const auto& jv : jvalues) {
            Value v;
            if (!ValueFromJson(type, jv, &v))
                return Fail(error, "bad value in field \"" + name + "\"");
            result.AddValue(name, type, std::move(v));
        }
    }
    *this = std::move(result);
    return true;
}

void Message::PrintToStream(std::ostream& out) const
{
    out << "Message(what = " << FourCCToString(what) << ") {\n";
    for (const auto& f : m_fields) {
        for (size_t i = 0; i < f.values.size(); ++i) {
            out << "    " << f.name << "[" << i << "], type = " << FieldTypeName(f.type) << ": ";
            std::visit(
                [&out](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::string>)
                        out << '"' << v << '"';
                    else if constexpr (std::is_same_v<T, bool>)
                        out << (v ? "true" : "false");
                    else if constexpr (std::is_same_v<T, Rect>)
                        out << "(" << v.left << ", " << v.top << ", " << v.right << ", " << v.bottom
                            << ")";
                    else if constexpr (std::is_same_v<T, Point>)
                        out << "(" << v.x << ", " << v.y << ")";
                    else if constexpr (std::is_same_v<T, RawData>)
                        out << FourCCToString(v.type) << ", " << v.bytes.size() << " bytes";
                    else if constexpr (std::is_same_v<T, void*>)
                        out << v;
                    else if constexpr (std::is_same_v<T, int8_t>)
                        out << int(v);
                    else
                        out << v;
                },
                f.values[i]);
            out << "\n";
        }
    }
    out << "}\n";
}

void Message::PrintToStream() const
{
    PrintToStream(std::cout);
}

bool Message::operator==(const Message& other) const
{
    if (what != other.what || ticket != other.ticket || m_body != other.m_body ||
        m_fields.size() != other.m_fields.size())
        return false;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const auto& a = m_fields[i];
        const auto& b = other.m_fields[i];
        if (a.name != b.name || a.type != b.type || a.values.size() != b.values.size())
            return false;
        for (size_t k = 0; k < a.values.size(); ++k) {
            const auto& va = a.values[k];
            const auto& vb = b.values[k];
            // NaN never equals itself; compare floats by bits so round trips compare equal.
            if (a.type == FieldType::Float) {
                float fa = std::get<float>(va), fb = std::get<float>(vb);
                if (std::memcmp(&fa, &fb, sizeof fa) != 0 && fa != fb) return false;
            } else if (!(va == vb)) {
                return false;
            }
        }
    }
    return true;
}

std::string FourCCToString(uint32_t code)
{
    char c[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    bool printable = true;
    for (char ch : c)
        if (ch < 0x20 || ch > 0x7E) printable = false;
    if (printable) return "'" + std::string(c, 4) + "'";
    std::ostringstream s;
    s << "0x" << std::hex << code;
    return s.str();
}

}  // namespace kit
