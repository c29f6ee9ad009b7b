/*
 * Holds a JSON value in a variant, with lenient reading, in-place building, a compact writer and a
 * recursive-descent parser. Readers never fail: a wrong type, missing key or bad index gives the
 * fallback or a shared empty value. Writers instead turn the value into the array or object they
 * need, dropping what it held. The parser moves one cursor through the text and builds its
 * containers with the same set and push that callers use; any failure ends the whole parse with
 * nullopt.
 */
#include "engine/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
// The const accessors return references, so they need objects that outlive the call when there is
// nothing to point at.
const Json kNull;
const Json::Array kEmptyArray;
const Json::Object kEmptyObject;
} // namespace

bool Json::asBool(bool fallback) const {
    return isBool() ? std::get<bool>(v_) : fallback;
}
double Json::asNumber(double fallback) const {
    // No conversion between types: the string "5" gives the fallback, not 5.
    return isNumber() ? std::get<double>(v_) : fallback;
}
std::string Json::asString(const std::string& fallback) const {
    return isString() ? std::get<std::string>(v_) : fallback;
}
const Json::Array& Json::asArray() const {
    return isArray() ? std::get<Array>(v_) : kEmptyArray;
}
const Json::Object& Json::asObject() const {
    return isObject() ? std::get<Object>(v_) : kEmptyObject;
}

Json& Json::set(const std::string& key, Json value) {
    if (!isObject())
        v_ = Object{};
    auto& obj = std::get<Object>(v_);
    // Linear search, since the object is a vector of pairs that keeps insertion order. A replaced
    // key stays in its old position.
    for (auto& [k, v] : obj)
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    // A new key (the usual case): the value goes in directly, not as a null replaced afterwards.
    obj.emplace_back(key, std::move(value));
    return *this;
}

Json& Json::operator[](const std::string& key) {
    if (!isObject())
        v_ = Object{};
    auto& obj = std::get<Object>(v_);
    for (auto& [k, v] : obj)
        if (k == key)
            return v;
    // The returned reference points into the vector, so adding another key to this object may
    // invalidate it.
    obj.emplace_back(key, Json());
    return obj.back().second;
}

const Json& Json::operator[](const std::string& key) const {
    for (const auto& [k, v] : asObject())
        if (k == key)
            return v;
    return kNull;
}

bool Json::has(const std::string& key) const {
    // True also for a key whose value is null, which the const operator[] cannot tell from a
    // missing key.
    for (const auto& [k, v] : asObject())
        if (k == key)
            return true;
    return false;
}

Json& Json::push(Json value) {
    if (!isArray())
        v_ = Array{};
    auto& arr = std::get<Array>(v_);
    arr.push_back(std::move(value));
    return arr.back();
}

const Json& Json::operator[](std::size_t i) const {
    const auto& arr = asArray();
    // Reading past the end gives null and never grows the array, unlike the mutable overload.
    return i < arr.size() ? arr[i] : kNull;
}

Json& Json::operator[](std::size_t i) {
    if (!isArray())
        v_ = Array{};
    auto& arr = std::get<Array>(v_);
    // With two elements and i = 5 the array grows to six, and elements 2 to 5 are null.
    if (i >= arr.size())
        arr.resize(i + 1);
    return arr[i];
}

std::size_t Json::size() const {
    if (isArray())
        return std::get<Array>(v_).size();
    if (isObject())
        return std::get<Object>(v_).size();
    return 0;
}

void Json::escape(std::string_view s, std::string& out) {
    out += '"';
    // Runs of plain characters go in whole: the state objects are mostly long plain strings.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and fall below
        // 0x20; they are copied through unchanged.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Flushes the run before the special character and starts the next one after it. For a"b,
        // i is 1: "a" goes out, plain becomes 2, the escaped quote follows, and the append after
        // the loop writes "b".
        out.append(s.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
        }
    }
    out.append(s.data() + plain, s.size() - plain);
    out += '"';
}

void Json::dumpTo(std::string& out) const {
    // By the alternative's index, in the order of v_'s types: one branch per value, not a test per type.
    switch (v_.index()) {
    case 0:
        out += "null";
        break;
    case 1:
        out += std::get<bool>(v_) ? "true" : "false";
        break;
    case 2: {
        const double d = std::get<double>(v_);
        char buf[32];
        // JSON has no notation for infinity or NaN, so both are written as null and read back as
        // null rather than as a number.
        if (!std::isfinite(d)) {
            // The 1e15 bound keeps the cast to long long in range and the digits well within buf.
            // So 3.0 prints as 3, while 1e15 itself takes the last branch and prints as 1e+15.
            out += "null";
        } else if (d == std::floor(d) && std::fabs(d) < 1e15) {
            // What "%.0f" prints, without printf's cost: most numbers here are whole.
            if (d == 0 && std::signbit(d)) {
                // The integer cast would lose the sign of negative zero.
                out += "-0";
            } else {
                const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d)).ptr;
                // to_chars writes no terminator, so the end pointer sets the length.
                out.append(buf, end);
            }
        } else {
            // Keeps six significant digits: 0.1234567 is written as 0.123457.
            std::snprintf(buf, sizeof buf, "%.6g", d);
            out += buf;
        }
        break;
    }
    case 3:
        escape(std::get<std::string>(v_), out);
        break;
    case 4: {
        out += '[';
        bool first = true;
        for (const auto& v : std::get<Array>(v_)) {
            if (!first)
                out += ',';
            first = false;
            v.dumpTo(out);
        }
        out += ']';
        break;
    }
    default: {
        out += '{';
        bool first = true;
        for (const auto& [k, v] : std::get<Object>(v_)) {
            if (!first)
                out += ',';
            first = false;
            escape(k, out);
            out += ':';
            v.dumpTo(out);
        }
        out += '}';
    }
    }
}

std::string Json::dump() const {
    std::string out;
    // A runner's state reply is about a kilobyte: grown from empty it would be copied some seven times.
    if (isObject() || isArray())
        out.reserve(1024);
    dumpTo(out);
    return out;
}

namespace {

// Cursor over the text: i is the next unread byte and never passes s.size(). Methods that return
// false or nullopt may leave i partway through a token, so a failed parse is abandoned, not
// resumed.
struct Parser {
    std::string_view s;
    std::size_t i = 0;
    int depth = 0;

    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    }
    // Moves the cursor only on a full match, so it can also probe for optional text. What follows
    // the word is left to the caller: in "nullx" the x is rejected as trailing text by parse().
    bool lit(std::string_view w) {
        if (s.substr(i, w.size()) != w)
            return false;
        i += w.size();
        return true;
    }
    // Appends the code point as one to four bytes: the lead byte holds the top bits and each
    // further byte holds six. For example 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
    static void utf8(unsigned cp, std::string& out) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    bool hex4(unsigned& cp) {
        // Checked once here, so the four reads below need no bounds test of their own.
        if (i + 4 > s.size())
            return false;
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s[i++];
            cp <<= 4;
            if (c >= '0' && c <= '9')
                cp |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                cp |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                cp |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    // Expects the cursor on the opening quote and leaves it after the closing one, appending the
    // decoded text to out. On failure out may hold part of the string. Text that ends before the
    // closing quote is a failure.
    bool str(std::string& out) {
        if (i >= s.size() || s[i] != '"')
            return false;
        ++i;
        while (i < s.size()) {
            char c = s[i++];
            if (c == '"')
                return true;
            // Control characters must be escaped inside a string, so a raw line break is an error.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size())
                return false;
            char e = s[i++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00 && lit("\\u")) {
                    unsigned lo;
                    if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                utf8(cp, out);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    std::optional<Json> value() {
        // Limits nesting to 200 levels, because each level recurses through valueInner() and
        // hostile or broken input could otherwise exhaust the stack. The count drops again after
        // each value, so siblings do not add up.
        if (++depth > 200)
            return std::nullopt;
        ws();
        std::optional<Json> r = valueInner();
        --depth;
        return r;
    }
    // Picks the kind of value from its first character; value() has already skipped the white
    // space before it.
    std::optional<Json> valueInner() {
        if (i >= s.size())
            return std::nullopt;
        char c = s[i];
        if (c == 'n')
            return lit("null") ? std::optional<Json>(Json()) : std::nullopt;
        if (c == 't')
            return lit("true") ? std::optional<Json>(Json(true)) : std::nullopt;
        if (c == 'f')
            return lit("false") ? std::optional<Json>(Json(false)) : std::nullopt;
        if (c == '"') {
            std::string out;
            if (!str(out))
                return std::nullopt;
            return Json(std::move(out));
        }
        if (c == '[') {
            ++i;
            Json arr = Json::array();
            ws();
            // The empty array is handled before the loop, where a value is required. That is also
            // why "[1,]" fails: after the comma value() meets the bracket and returns nullopt.
            if (i < s.size() && s[i] == ']') {
                ++i;
                return arr;
            }
            while (true) {
                auto v = value();
                if (!v)
                    return std::nullopt;
                arr.push(std::move(*v));
                ws();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == ']') {
                    ++i;
                    return arr;
                }
                return std::nullopt;
            }
        }
        if (c == '{') {
            ++i;
            Json obj = Json::object();
            ws();
            if (i < s.size() && s[i] == '}') {
                ++i;
                return obj;
            }
            while (true) {
                ws();
                std::string key;
                if (!str(key))
                    return std::nullopt;
                ws();
                if (i >= s.size() || s[i] != ':')
                    return std::nullopt;
                ++i;
                auto v = value();
                if (!v)
                    return std::nullopt;
                // A repeated key goes through set(), so the last value wins in the first one's
                // place: {"a":1,"b":2,"a":3} gives a = 3, then b = 2.
                obj.set(key, std::move(*v));
                ws();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == '}') {
                    ++i;
                    return obj;
                }
                return std::nullopt;
            }
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t start = i;
            if (s[i] == '-')
                ++i;
            // Collects any run of number characters and leaves the checking to strtod, which must
            // use all of it. For "1-2" it stops after the 1, so the text is rejected; a lone "-"
            // fails the same way.
            while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == 'e' ||
                                    s[i] == 'E' || s[i] == '+' || s[i] == '-'))
                ++i;
            // strtod needs a terminated string, which a string_view does not promise, hence the
            // copy.
            std::string num(s.substr(start, i - start));
            char* end = nullptr;
            double d = std::strtod(num.c_str(), &end);
            if (end != num.c_str() + num.size())
                return std::nullopt;
            return Json(d);
        }
        return std::nullopt;
    }
};

} // namespace

std::optional<Json> Json::parse(std::string_view text) {
    Parser p{text};
    auto v = p.value();
    if (!v)
        return std::nullopt;
    p.ws();
    // One value must fill the whole text apart from white space, so "1 2" is malformed.
    if (p.i != text.size())
        return std::nullopt;
    return v;
}

} // namespace engine
