#include "dialogs/SettingValues.h"

#include "store/HSetting.h"

SettingValues::SettingValues(const HSetting& prefs) : m_prefs(prefs) {}

SettingValues SettingValues::Defaults(const HSetting& prefs)
{
    SettingValues values(prefs);
    values.m_defaults = prefs.DefaultValues();
    return values;
}

bool SettingValues::Bool(const char* key) const
{
    return m_defaults ? m_defaults->GetBool(key) : m_prefs.GetBool(key);
}

int32_t SettingValues::Int32(const char* key) const
{
    return m_defaults ? m_defaults->GetInt32(key) : m_prefs.GetInt32(key);
}

std::string SettingValues::String(const char* key) const
{
    return m_defaults ? m_defaults->GetString(key) : m_prefs.GetString(key);
}
