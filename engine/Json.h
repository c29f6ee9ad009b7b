// A small JSON value: build objects (keys keep insertion order), write them on one line, parse text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Json {
public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() = default; // null
    Json(std::nullptr_t) {}
    Json(bool b) : v_(b) {}
    Json(int i) : v_(double(i)) {}
    Json(unsigned i) : v_(double(i)) {}
    Json(long i) : v_(double(i)) {}
    Json(long long i) : v_(double(i)) {}
    Json(unsigned long i) : v_(double(i)) {}
    Json(unsigned long long i) : v_(double(i)) {}
    Json(float d) : v_(double(d)) {}
    Json(double d) : v_(d) {}
    Json(const char* s) : v_(std::string(s)) {}
    Json(std::string s) : v_(std::move(s)) {}
    Json(std::string_view s) : v_(std::string(s)) {}
    Json(Array a) : v_(std::move(a)) {}

    static Json object() { return Json(Object{}); }
    static Json array() { return Json(Array{}); }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isNumber() const { return std::holds_alternative<double>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isArray() const { return std::holds_alternative<Array>(v_); }
    bool isObject() const { return std::holds_alternative<Object>(v_); }

    bool asBool(bool fallback = false) const;
    double asNumber(double fallback = 0) const;
    int asInt(int fallback = 0) const { return isNumber() ? int(asNumber()) : fallback; }
    std::string asString(const std::string& fallback = {}) const;
    const Array& asArray() const;
    const Object& asObject() const;

    // Object access. set() replaces an existing key or appends; operator[] on a missing key (const)
    // gives null. Setting on a non-object first turns it into an empty object.
    Json& set(const std::string& key, Json value);
    Json& operator[](const std::string& key);
    const Json& operator[](const std::string& key) const;
    bool has(const std::string& key) const;
    // Array access.
    Json& push(Json value);
    const Json& operator[](std::size_t i) const;
    // Plain int indices (a literal 0 would otherwise also match the key overloads).
    const Json& operator[](int i) const { return i < 0 ? at(~std::size_t(0)) : at(std::size_t(i)); }
    const Json& at(std::size_t i) const { return (*this)[i]; }
    // Mutable element; grows the array with nulls up to i (like operator[] with a key).
    Json& operator[](std::size_t i);
    Json& operator[](int i) { return (*this)[std::size_t(i < 0 ? 0 : i)]; }
    std::size_t size() const;

    // Compact one-line text; numbers that are whole print without a fraction.
    std::string dump() const;
    void dumpTo(std::string& out) const;
    static void escape(std::string_view s, std::string& out);
    // nullopt on malformed text.
    static std::optional<Json> parse(std::string_view text);

    bool operator==(const Json& o) const { return v_ == o.v_; }

private:
    explicit Json(Object o) : v_(std::move(o)) {}
    // dumpTo() switches on the index: keep this order.
    std::variant<std::monostate, bool, double, std::string, Array, Object> v_;
};

} // namespace engine
