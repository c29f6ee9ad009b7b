/*
 * Keeps settings in a map of variants, so a key holds one value of one type at a time. Nothing is
 * written anywhere: flush only raises a counter.
 */
#pragma once

#include <map>
#include <string>
#include <variant>

#include "rules/Settings.h"

namespace rules {

// Settings held in memory, for tests and tools. Counts flushes.
class MemorySettings : public Settings {
public:
    bool getBoolForKey(const std::string& key, bool defaultValue) override;
    int getIntegerForKey(const std::string& key, int defaultValue) override;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue) override;
    void setBoolForKey(const std::string& key, bool value) override;
    void setIntegerForKey(const std::string& key, int value) override;
    void setStringForKey(const std::string& key, const std::string& value) override;
    void flush() override { ++flushes; }

    bool has(const std::string& key) const { return values.count(key) != 0; }
    // Forgets the values but keeps the flush count, so a test that clears midway must compare
    // counts, not expect zero.
    void clear() { values.clear(); }
    int flushCount() const { return flushes; }

private:
    using Value = std::variant<bool, int, std::string>;
    std::map<std::string, Value, std::less<>> values;
    int flushes = 0;
};

} // namespace rules
