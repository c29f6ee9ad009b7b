/*
 * Holds the settings as a flat XML document in memory, one child of the root per key, and
 * exchanges it with the host as enciphered text. The constructor loads and deciphers the document;
 * getters look up an element and parse its text, while setters format a value and change the tree
 * alone. A change therefore reaches the host only with the next flush. Without a parsed document
 * the getters give their defaults, and the setters and flush do nothing.
 */
#include "VantorUserDefault_android.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <limits>
#include <optional>
#include <utility>

#include "Codec.h"
#include "Immortal.h"
#include "ServicesLog.h"

#ifndef SLIDEMERGE_SETTINGS_PREFIX
#error "SLIDEMERGE_SETTINGS_PREFIX must come from the build"
#endif

namespace {

const xmlChar* xc(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// A fixed list, because the C library's isspace follows the process's locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal reading as the C library's atoi does it, but saturating instead of overflowing.
int parseInteger(std::string_view s) {
    // Reading stops at the first byte that does not fit: " -12abc" gives -12, and text without
    // digits gives 0.
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // Clamping after each digit keeps any length of input inside 64 bits. The limit is one
        // above INT_MAX so that "-2147483648" still comes out exact; without the minus sign the
        // check below cuts it to 2147483647.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1) {
            value = static_cast<std::int64_t>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// word must be lower-case letters: setting bit 0x20 turns 'I' (0x49) into 'i' (0x69) and leaves
// 'i' alone.
bool startsWithNoCase(std::string_view s, std::string_view word) {
    if (s.size() < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if ((s[i] | 0x20) != word[i]) {
            return false;
        }
    }
    return true;
}

// Floating-point reading as atof does it in the C locale, in from_chars's grammar (no hexadecimal form):
// leading blanks, a sign, then the longest number; no number, or one beyond double's range, gives 0.
// Not from_chars itself, which libc++ lacks for floating point: the digits go to strtod with the decimal
// point moved into the exponent, so neither the C library nor the process's locale can change the value
// (both runtimes' conversions are correctly rounded).
double parseDouble(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::string_view rest = s.substr(i);
    double value = 0.0;
    // Just the first three letters count, so "Infinity" matches too. A written infinity is kept,
    // unlike a number too large for a double, which becomes 0 below.
    if (startsWithNoCase(rest, "inf")) {
        value = std::numeric_limits<double>::infinity();
    } else if (startsWithNoCase(rest, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        // Collects the digits without their point and counts each fraction digit off the exponent.
        // "12.5e3" gives digits "125" and exponent -1, then -1 + 3 = 2, so strtod sees "125e2" and
        // returns 12500.
        std::string digits;
        std::int64_t exponent = 0;
        std::size_t j = 0;
        for (; j < rest.size() && isDigit(rest[j]); ++j) {
            digits.push_back(rest[j]);
        }
        if (j < rest.size() && rest[j] == '.') {
            for (++j; j < rest.size() && isDigit(rest[j]); ++j) {
                digits.push_back(rest[j]);
                --exponent;
            }
        }
        // Returns before the sign is applied, so "-abc" gives plain 0 and not negative zero.
        if (digits.empty()) {
            return 0.0;
        }
        // An 'e' without digits after it adds 0, so "5e" reads as 5.
        if (j < rest.size() && (rest[j] == 'e' || rest[j] == 'E')) {
            std::size_t k = j + 1;
            const bool negativeExponent = k < rest.size() && rest[k] == '-';
            if (k < rest.size() && (rest[k] == '+' || rest[k] == '-')) {
                ++k;
            }
            // Far past any double's range either way; saturating keeps the sum from overflowing.
            constexpr std::int64_t kExponentLimit = 1'000'000'000'000;
            std::int64_t written = 0;
            for (; k < rest.size() && isDigit(rest[k]); ++k) {
                written = std::min(written * 10 + (rest[k] - '0'), kExponentLimit);
            }
            exponent += negativeExponent ? -written : written;
        }
        digits += 'e';
        digits += std::to_string(exponent);
        value = std::strtod(digits.c_str(), nullptr);
        // strtod answers infinity when the number is too large; this turns it into the promised 0.
        if (std::isinf(value)) {
            value = 0.0;
        }
    }
    return negative ? -value : value;
}

std::string formatInteger(int value) {
    char buffer[50];
    // to_chars writes no terminating zero, so the string must be built from the range up to
    // result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

// "%f" without the locale's decimal separator.
std::string formatDouble(double value) {
    // The longest finite result has a sign, 309 digits, the point and 6 decimals, 317 characters
    // in all, so it fits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return {buffer, result.ptr};
}

// A key for one log line: printable bytes only, bounded.
std::string printable(std::string_view key) {
    std::string out;
    for (const char c : key.substr(0, 64)) {
        // Works byte by byte: a three-byte UTF-8 character turns into three question marks.
        out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    }
    return out;
}

// The store never writes a DTD, so a document type declaration means the text is not ours; its entities
// could make one read expand far past the document, or pull in other files. Stop at it.
void stopAtDoctype(void* context, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
    // The library's own handler runs first so that the document records its DTD; parseDocument
    // rejects by that record, even if the stopped parse still returns a tree.
    xmlSAX2InternalSubset(context, name, externalId, systemId);
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

} // namespace

// Takes the deciphered text and gives the document, or null when the parser cannot be set up, the
// text is not well formed or it declares a document type. Recovery mode is not asked for, so
// damaged text does not yield half a tree.
std::unique_ptr<_xmlDoc, VantorUserDefault_android::DocDeleter>
VantorUserDefault_android::parseDocument(const std::string& text) {
    std::unique_ptr<_xmlDoc, DocDeleter> doc;
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), &xmlFreeParserCtxt);
    // The library takes the length as an int; a longer text is refused before the cast below could
    // change its size.
    if (!ctxt || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return doc;
    }
    // Has to be in place before the read starts; the other handlers stay the library's defaults.
    ctxt->sax->internalSubset = stopAtDoctype;
    // No entity substitution, no DTD loading, no network: what is read is what the text holds.
    doc.reset(xmlCtxtReadMemory(ctxt.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET));
    if (doc && (doc->intSubset != nullptr || doc->extSubset != nullptr)) {
        doc.reset();
    }
    return doc;
}

// Frees the whole tree, so node pointers from findElement are dead once doc_ is replaced.
void VantorUserDefault_android::DocDeleter::operator()(_xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

namespace {

// Bytes the XML library writes into element text as they are (no escape, no character reference).
bool plainText(const xmlChar* text) {
    // Stricter than it has to be: tabs, newlines and non-ASCII bytes are refused too, which merely
    // sends the document to the library's writer.
    for (const xmlChar* p = text; *p != 0; ++p) {
        if (*p < 0x20 || *p > 0x7e || *p == '<' || *p == '>' || *p == '&') {
            return false;
        }
    }
    return true;
}

bool plainName(const xmlChar* name) {
    return name != nullptr && name[0] != 0 && plainText(name);
}

// The text xmlDocDumpMemory gives for the documents the store writes (a declaration of version 1.0
// alone, one root without attributes, elements of plain text), written directly: the store hands the
// document over on nearly every move. nullopt for any other document, which the library writes.
std::optional<std::string> storeDocumentText(const xmlDoc* doc) {
    // Each test rules out something the direct writer below does not produce, such as an encoding
    // or standalone entry in the declaration, a namespace or an attribute. When the store starts
    // writing a new kind of node, it has to fail a test here or be written below exactly as the
    // library does.
    const xmlNode* root = doc->children;
    if (root == nullptr || root->next != nullptr || root != doc->last || root->type != XML_ELEMENT_NODE ||
        doc->intSubset != nullptr || doc->extSubset != nullptr || doc->encoding != nullptr ||
        doc->standalone == 0 || doc->standalone == 1 || doc->version == nullptr ||
        xmlStrcmp(doc->version, xc("1.0")) != 0 || !plainName(root->name) || root->ns != nullptr ||
        root->nsDef != nullptr || root->properties != nullptr) {
        return std::nullopt;
    }
    std::string out = "<?xml version=\"1.0\"?>\n<";
    const auto append = [&out](const xmlChar* text) { out += reinterpret_cast<const char*>(text); };
    append(root->name);
    // The state createXMLFile produces: a root without settings, written in the short form.
    if (root->children == nullptr) {
        out += "/>\n";
        return out;
    }
    out += '>';
    for (const xmlNode* element = root->children; element != nullptr; element = element->next) {
        if (element->type != XML_ELEMENT_NODE || !plainName(element->name) || element->ns != nullptr ||
            element->nsDef != nullptr || element->properties != nullptr) {
            return std::nullopt;
        }
        out += '<';
        append(element->name);
        // No child at all gives the short form; an empty text node still gives an opening and a
        // closing tag.
        if (element->children == nullptr) {
            out += "/>";
            continue;
        }
        out += '>';
        for (const xmlNode* text = element->children; text != nullptr; text = text->next) {
            // libxml2 names text nodes that are to be written unescaped "textnoenc"; comparing the
            // name leaves those to the library.
            if (text->type != XML_TEXT_NODE || !xmlStrEqual(text->name, xc("text")) ||
                (text->content != nullptr && !plainText(text->content))) {
                return std::nullopt;
            }
            if (text->content != nullptr) {
                append(text->content);
            }
        }
        out += "</";
        append(element->name);
        out += '>';
    }
    out += "</";
    append(root->name);
    out += ">\n";
    return out;
}

} // namespace

std::string cc_xml_to_string(const _xmlDoc* doc) {
    if (doc == nullptr) {
        return {};
    }
    if (auto text = storeDocumentText(doc)) {
        return std::move(*text);
    }
    // The library allocates this buffer, so it goes back through xmlFree once copied. If the dump
    // fails, text stays null and the result is empty.
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(const_cast<xmlDoc*>(doc), &text, &size);
    std::string out;
    if (text != nullptr) {
        out.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
        xmlFree(text);
    }
    return out;
}

// Built on the first call, which is also the one time currentHost is asked: a host installed later
// is not picked up by this store.
VantorUserDefault_android* VantorUserDefault_android::sharedUserDefault() {
    static Immortal<VantorUserDefault_android> store(host::currentHost());
    return &store.get();
}

// A null host is replaced by NoHost, so the other methods call host_ without checking it.
VantorUserDefault_android::VantorUserDefault_android(std::shared_ptr<host::HostCalls> host)
    : host_(host ? std::move(host) : std::make_shared<host::NoHost>()) {
    load();
}

VantorUserDefault_android::~VantorUserDefault_android() = default;

std::string_view VantorUserDefault_android::passwordPrefix() {
    return SLIDEMERGE_SETTINGS_PREFIX;
}

// The zero byte has to be ruled out before the library's check, which reads a C string and would
// see just the part before it. "musicOn" passes; "1st" does not, as an XML name cannot start with
// a digit.
bool VantorUserDefault_android::isValidKey(std::string_view key) {
    if (key.empty() || key.find('\0') != std::string_view::npos || key.find(':') != std::string_view::npos) {
        return false;
    }
    const std::string copy(key);
    // The library returns 0 for a valid name; the second argument 0 means blanks around it are not
    // accepted.
    return xmlValidateNCName(xc(copy.c_str()), 0) == 0;
}

// Decodes the value as UTF-8 and accepts the characters XML 1.0 allows; an empty value is valid.
// For the bytes E4 BD A0 the lead gives 4 and extra 2, then 0x13D, then 0x4F60, which lies in an
// allowed range.
bool VantorUserDefault_android::isValidValue(std::string_view value) {
    const auto* p = reinterpret_cast<const unsigned char*>(value.data());
    const auto* end = p + value.size();
    while (p < end) {
        const unsigned char lead = *p;
        std::uint32_t cp = 0;
        int extra = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xe0) == 0xc0) {
            cp = lead & 0x1f;
            extra = 1;
        } else if ((lead & 0xf0) == 0xe0) {
            cp = lead & 0x0f;
            extra = 2;
        } else if ((lead & 0xf8) == 0xf0) {
            cp = lead & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // end - p counts the lead byte too, so a sequence needs at least extra + 1 bytes. This
        // must come before the loop, which reads up to p[extra].
        if (end - p <= extra) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xc0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[k] & 0x3f);
        }
        // Smallest code point for each length, to refuse longer spellings of short ones: C0 AF
        // decodes to 0x2F, below 0x80, and is rejected.
        static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra]) {
            return false;
        }
        // Leaves out surrogates, U+FFFE, U+FFFF and control characters other than tab, line feed
        // and carriage return. As zero is refused as well, writeText can pass the value on as a C
        // string.
        const bool allowed = cp == 0x9 || cp == 0xa || cp == 0xd || (cp >= 0x20 && cp <= 0xd7ff) ||
                             (cp >= 0xe000 && cp <= 0xfffd) || (cp >= 0x10000 && cp <= 0x10ffff);
        if (!allowed) {
            return false;
        }
        p += extra + 1;
    }
    return true;
}

void VantorUserDefault_android::load() {
    services::log("c2d_read_preferences inside VantorUserDefault_android");
    // No reply and an unreadable reply are kept apart: without a reply the load ends after the
    // parse with no document and no notice, and nothing is set aside.
    const auto reply = host_->readPreferences(host::Charset::Gb2312);
    if (!reply) {
        services::log("c2d_read_preferences 此函数不存在");
    }
    std::string text = reply.value_or(std::string());
    // The host's word for having nothing stored yet. The new document is read back instead of
    // being used directly, so doc_ holds what the host really kept.
    if (text == "none") {
        services::log("c2d_read_preferences 不存在，即将创建");
        createXMLFile();
        text = host_->readPreferences(host::Charset::Gb2312).value_or(std::string());
    }
    const std::string plain = codec::rc4_base64_decrypt(getPassword(), text);
    doc_ = parseDocument(plain);
    if (doc_ || !reply) {
        return;
    }
    // Damaged, or enciphered under another device identity. Kept aside where the host can, so the game
    // starts afresh and saves again; else it runs on defaults and saves nothing. Said once either way.
    if (const auto aside = host_->keepUnreadableSettingsAside()) {
        // Remembers the name the host gave the old text. A new empty document is then written and
        // read back, as on a first start.
        keptAside_ = *aside;
        notice_ = "stored settings unreadable: kept aside as " + *aside + ", a new document started";
        services::log("%s", notice_.c_str());
        createXMLFile();
        text = host_->readPreferences(host::Charset::Gb2312).value_or(std::string());
        doc_ = parseDocument(codec::rc4_base64_decrypt(getPassword(), text));
        return;
    }
    // The host could not move the old text away. doc_ stays null, so flush writes nothing and the
    // stored text is not overwritten.
    notice_ = "stored settings unreadable, running on defaults";
    services::log("%s", notice_.c_str());
}

// Writes an empty document to the host and leaves doc_ alone; load reads it back afterwards. The
// root belongs to the document once set, so the deleter frees both.
void VantorUserDefault_android::createXMLFile() {
    std::unique_ptr<_xmlDoc, DocDeleter> doc(xmlNewDoc(xc("1.0")));
    xmlDocSetRootElement(doc.get(), xmlNewDocNode(doc.get(), nullptr, xc(kRootName), nullptr));
    const std::string text = codec::rc4_base64_encrypt(getPassword(), cc_xml_to_string(doc.get()));
    services::log("c2d_write_preferences inside VantorUserDefault_android");
    if (!host_->writePreferences(text)) {
        services::log("c2d_write_preferences 此函数不存在");
    }
}

// The build's prefix followed by the host's device identity, or the prefix alone when the host
// gives none. It is asked for anew on each call, and text written under one identity cannot be
// read under another.
std::string VantorUserDefault_android::getPassword() {
    services::log("c2d_get_only_id inside VantorUserDefault_android");
    std::string password(passwordPrefix());
    if (auto id = host_->onlyId(host::Charset::Gb2312)) {
        password += *id;
    } else {
        services::log("c2d_get_only_id 此函数不存在");
    }
    return password;
}

// Writes the complete document each time, so a group of setters needs a single flush after the
// last one.
void VantorUserDefault_android::flush() {
    if (!doc_) {
        return;
    }
    const std::string text = codec::rc4_base64_encrypt(getPassword(), cc_xml_to_string(doc_.get()));
    services::log("c2d_write_preferences inside VantorUserDefault_android::flush()");
    if (!host_->writePreferences(text)) {
        services::log("c2d_write_preferences 此函数不存在");
    }
}

std::string VantorUserDefault_android::documentText() const {
    return cc_xml_to_string(doc_.get());
}

// The strings passed to visit hold only during that call: they point into the tree or into a copy
// freed right after it. visit must not change settings, since the loop goes on from the current
// child.
void VantorUserDefault_android::forEachSetting(
    const std::function<void(const char* key, const char* value)>& visit) const {
    xmlNode* root = doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr;
    for (xmlNode* child = root ? root->children : nullptr; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            continue;
        }
        // An element of one text node (as the store writes them) or none is read in place.
        const xmlNode* only = child->children;
        if (only == nullptr || (only->next == nullptr && only->type == XML_TEXT_NODE)) {
            const xmlChar* text = only != nullptr ? only->content : nullptr;
            visit(reinterpret_cast<const char*>(child->name),
                  text ? reinterpret_cast<const char*>(text) : "");
            continue;
        }
        // Several nodes under one element: the library joins their text in a new buffer, which has
        // to be freed after the visit.
        xmlChar* content = xmlNodeGetContent(child);
        visit(reinterpret_cast<const char*>(child->name),
              content ? reinterpret_cast<const char*>(content) : "");
        if (content != nullptr) {
            xmlFree(content);
        }
    }
}

// Searches the root's children in order and returns the first match, so a second element of the
// same name is not seen. The node still belongs to doc_.
_xmlNode* VantorUserDefault_android::findElement(const std::string& key) const {
    xmlNode* root = doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr;
    if (root == nullptr) {
        return nullptr;
    }
    for (xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, xc(key.c_str())) == 0) {
            return child;
        }
    }
    return nullptr;
}

// Tells a missing setting from an empty one: nullopt makes the getters use their default, while an
// element without text gives an empty string, which reads as 0 or false.
std::optional<std::string> VantorUserDefault_android::readText(const std::string& key) const {
    if (!isValidKey(key)) {
        services::log("settings key \"%s\" is not a valid element name; reading the default",
                      printable(key).c_str());
        return std::nullopt;
    }
    xmlNode* node = findElement(key);
    if (node == nullptr) {
        return std::nullopt;
    }
    xmlChar* content = xmlNodeGetContent(node);
    std::string text;
    if (content != nullptr) {
        text = reinterpret_cast<const char*>(content);
        xmlFree(content);
    }
    return text;
}

// Key, value and document are checked before the tree is touched, so a refused write leaves the
// old value in place.
void VantorUserDefault_android::writeText(const std::string& key, const std::string& text) {
    if (!isValidKey(key)) {
        services::log("settings key \"%s\" is not a valid element name; nothing written",
                      printable(key).c_str());
        return;
    }
    if (!isValidValue(text)) {
        services::log("settings value for \"%s\" is not valid XML text; nothing written", key.c_str());
        return;
    }
    xmlNode* root = doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr;
    if (root == nullptr) {
        return;
    }
    // A text node, not xmlNodeSetContent: that one would read '&' in the value as an entity reference.
    xmlNode* node = findElement(key);
    if (xmlNode* only = node != nullptr ? node->children : nullptr;
        only != nullptr && only->next == nullptr && only->type == XML_TEXT_NODE &&
        xmlStrEqual(only->name, xc("text"))) {
        // The usual case, a value set before: its one text node takes the new text (a text node's content
        // is taken as it is), or keeps it when it is the same, as most of a save's values are.
        if (only->content == nullptr || xmlStrcmp(only->content, xc(text.c_str())) != 0) {
            xmlNodeSetContentLen(only, xc(text.c_str()), static_cast<int>(text.size()));
        }
        return;
    }
    // An element with any other content is emptied first, so the new text replaces the old instead
    // of joining it; a missing one is added at the end of the root.
    if (node != nullptr) {
        xmlNodeSetContent(node, nullptr);
    } else {
        node = xmlNewChild(root, nullptr, xc(key.c_str()), nullptr);
    }
    // The node takes over the new text node. A value such as "a&b" stays three characters in the
    // tree and is escaped when the document is written out.
    xmlAddChild(node, xmlNewDocTextLen(doc_.get(), xc(text.c_str()), static_cast<int>(text.size())));
}

// Any stored text other than exactly "true" is false, including "1" and "TRUE"; the default serves
// for a missing or invalid key, or when no document is loaded.
bool VantorUserDefault_android::getBoolForKey(const std::string& key, bool defaultValue) {
    const auto text = readText(key);
    return text ? *text == "true" : defaultValue;
}

// Stored text that is no number gives 0 and not the default.
int VantorUserDefault_android::getIntegerForKey(const std::string& key, int defaultValue) {
    const auto text = readText(key);
    return text ? parseInteger(*text) : defaultValue;
}

// Goes through the double reading, so floats and doubles share one stored form.
float VantorUserDefault_android::getFloatForKey(const std::string& key, float defaultValue) {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

double VantorUserDefault_android::getDoubleForKey(const std::string& key, double defaultValue) {
    const auto text = readText(key);
    return text ? parseDouble(*text) : defaultValue;
}

std::string VantorUserDefault_android::getStringForKey(const std::string& key,
                                                       const std::string& defaultValue) {
    auto text = readText(key);
    return text ? std::move(*text) : defaultValue;
}

void VantorUserDefault_android::setBoolForKey(const std::string& key, bool value) {
    writeText(key, value ? "true" : "false");
}

void VantorUserDefault_android::setIntegerForKey(const std::string& key, int value) {
    writeText(key, formatInteger(value));
}

void VantorUserDefault_android::setFloatForKey(const std::string& key, float value) {
    setDoubleForKey(key, static_cast<double>(value));
}

// Six decimals are kept: 0.1 is stored as "0.100000", and 0.0000004 as "0.000000", which reads
// back as 0.
void VantorUserDefault_android::setDoubleForKey(const std::string& key, double value) {
    writeText(key, formatDouble(value));
}

// The one setter whose text comes from the caller, so writeText's check of the value matters here:
// text that is not valid UTF-8 is logged and dropped.
void VantorUserDefault_android::setStringForKey(const std::string& key, const std::string& value) {
    writeText(key, value);
}
