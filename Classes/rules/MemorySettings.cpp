/*
 * Looks up typed values in one map and falls back to the caller's default when the key is absent
 * or the stored type can't be converted. Booleans and integers convert into each other; strings
 * convert to neither. A setter replaces the old value together with its type.
 */
#include "rules/MemorySettings.h"

namespace rules {

bool MemorySettings::getBoolForKey(const std::string& key, bool defaultValue) {
    auto it = values.find(key);
    if (it == values.end())
        return defaultValue;
    if (const bool* b = std::get_if<bool>(&it->second))
        return *b;
    // A stored integer reads as true unless it is 0, so both 2 and -1 give true.
    if (const int* i = std::get_if<int>(&it->second))
        return *i != 0;
    return defaultValue;
}

int MemorySettings::getIntegerForKey(const std::string& key, int defaultValue) {
    auto it = values.find(key);
    if (it == values.end())
        return defaultValue;
    if (const int* i = std::get_if<int>(&it->second))
        return *i;
    if (const bool* b = std::get_if<bool>(&it->second))
        return *b ? 1 : 0;
    // A string is not parsed: a stored "5" still yields the default.
    return defaultValue;
}

std::string MemorySettings::getStringForKey(const std::string& key, const std::string& defaultValue) {
    auto it = values.find(key);
    if (it == values.end())
        return defaultValue;
    if (const std::string* s = std::get_if<std::string>(&it->second))
        return *s;
    return defaultValue;
}

void MemorySettings::setBoolForKey(const std::string& key, bool value) {
    values[key] = value;
}
void MemorySettings::setIntegerForKey(const std::string& key, int value) {
    values[key] = value;
}
void MemorySettings::setStringForKey(const std::string& key, const std::string& value) {
    values[key] = value;
}

} // namespace rules
