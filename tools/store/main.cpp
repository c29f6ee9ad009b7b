// slidemerge-store: the stored settings text by hand. encrypt/decrypt run the codec on standard input;
// dump and restore read and write a data directory's settings the way the game does.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Codec.h"
#include "DesktopHost.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"

namespace {

// Printed on standard output for --help and on standard error by usage().
constexpr const char* kUsage =
    "usage: slidemerge-store encrypt --key K          < PLAIN   > CIPHER\n"
    "       slidemerge-store decrypt --key K          < CIPHER  > PLAIN\n"
    "       slidemerge-store dump    [--data-dir DIR]           > SETTINGS.xml\n"
    "       slidemerge-store restore [--data-dir DIR] < SETTINGS.xml\n"
    "  encrypt         the settings cipher (RC4, then Base64) on standard input\n"
    "  decrypt         the reverse; refuses input that does not decipher to text\n"
    "  dump            the data directory's stored settings as readable XML\n"
    "  restore         a settings document (as dump writes it) stored in the data\n"
    "                  directory, enciphered for its device identity; refused\n"
    "                  while the game runs on that directory\n"
    "  --key K         the cipher's password (not empty)\n"
    "  --data-dir DIR  the game's data directory (default: $XDG_DATA_HOME/slidemerge\n"
    "                  or ~/.local/share/slidemerge)\n";

// Lets a unique_ptr free the whole tree, nodes included, on each of the early returns below.
struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// libxml2 strings are unsigned char; only the pointer type changes and nothing is copied, so the
// result lives as long as s.
const xmlChar* xc(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// Status 1 is for work that failed and status 2, from usage(), for a wrong command line. Both
// return the status, so main can report and leave in one statement.
int failWith(const std::string& message) {
    std::cerr << "slidemerge-store: " << message << "\n";
    return 1;
}

int usage(const std::string& message) {
    std::cerr << "slidemerge-store: " << message << "\n" << kUsage;
    return 2;
}

// Stream buffer iterators read to the end of input without skipping white space, so newlines and
// NUL bytes arrive as they were sent.
std::string readStdin() {
    std::ios::sync_with_stdio(false);
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

// The flush is part of the test because buffered output may only meet a full disk or closed pipe
// when it is pushed out.
bool writeStdout(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

// Deciphers and insists on text: a wrong key gives bytes that are not UTF-8 or hold a NUL.
std::optional<std::string> decipher(const std::string& key, const std::string& cipher, std::string* why) {
    auto bytes = codec::base64_decode(cipher);
    if (!bytes) {
        *why = "input is not Base64 text";
        return std::nullopt;
    }
    // Undoes the two layers in reverse order, Base64 first. RC4 is its own inverse, so the same
    // call enciphers and deciphers; it changes the bytes in place and needs a state freshly
    // prepared from the key, as the state moves on with each byte.
    codec::rc4_key state;
    codec::prepare_key({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()}, state);
    codec::rc4(*bytes, state);
    std::string plain(bytes->begin(), bytes->end());
    // RC4 carries no check value, so a wrong key yields bytes rather than an error, and this test
    // has to notice it.
    if (plain.find('\0') != std::string::npos || !VantorUserDefault_android::isValidValue(plain)) {
        *why = "the input does not decipher to text under this key (wrong key or damaged input)";
        return std::nullopt;
    }
    return plain;
}

// A settings document: root "userDefaultRoot", only elements with valid key names holding plain text,
// each key once. Returns it rebuilt in the store's own form.
std::optional<std::string> canonicalSettings(const std::string& xml, std::string* why) {
    // The parser's own messages are turned off because the reason goes back through why, and NONET
    // keeps it from fetching anything over the network.
    XmlDoc doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                             XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET));
    if (!doc) {
        *why = "not well-formed XML";
        return std::nullopt;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    // A document can come without a root element, so null is tested before the name is read.
    if (root == nullptr || xmlStrcmp(root->name, xc(VantorUserDefault_android::kRootName)) != 0) {
        *why = std::string("the root element is not ") + VantorUserDefault_android::kRootName;
        return std::nullopt;
    }
    // The result is built from nothing and takes over names and text only, so comments,
    // indentation and attributes of the input do not reach the store.
    XmlDoc out(xmlNewDoc(xc("1.0")));
    xmlNode* outRoot = xmlNewDocNode(out.get(), nullptr, xc(VantorUserDefault_android::kRootName), nullptr);
    xmlDocSetRootElement(out.get(), outRoot);
    std::set<std::string> seen;
    for (xmlNode* child = root->children; child != nullptr; child = child->next) {
        // White space between elements, such as the line breaks dump writes, is layout. Other text
        // directly under the root is refused below.
        if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child)) {
            continue;
        }
        if (child->type == XML_COMMENT_NODE) {
            continue;
        }
        if (child->type != XML_ELEMENT_NODE) {
            *why = "the root holds something other than setting elements";
            return std::nullopt;
        }
        const std::string key = reinterpret_cast<const char*>(child->name);
        // For a prefixed element libxml2 keeps just the local part in name, so without the
        // namespace test a bound "p:music" would pass as "music".
        if (!VantorUserDefault_android::isValidKey(key) || child->ns != nullptr) {
            *why = "\"" + key + "\" is not a valid settings key";
            return std::nullopt;
        }
        // insert reports false for a key already present. Refusing it avoids having to choose
        // which of two values counts.
        if (!seen.insert(key).second) {
            *why = "the key \"" + key + "\" occurs twice";
            return std::nullopt;
        }
        // xmlNodeGetContent would flatten nested elements, reading x<b>y</b> as "xy", so whatever
        // is not plain text or CDATA is refused before the content is taken.
        for (xmlNode* part = child->children; part != nullptr; part = part->next) {
            if (part->type != XML_TEXT_NODE && part->type != XML_CDATA_SECTION_NODE) {
                *why = "the setting \"" + key + "\" holds more than text";
                return std::nullopt;
            }
        }
        // The returned buffer belongs to the caller; it is copied into a string first and then
        // released with libxml2's own xmlFree.
        xmlChar* content = xmlNodeGetContent(child);
        const std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        // The element is made empty and the value added as a text node. Content passed to
        // xmlNewChild itself is read for entity references, so a value with a bare & would be
        // damaged; a text node takes it literally and is escaped on output. The new node then
        // belongs to out.
        xmlNode* element = xmlNewChild(outRoot, nullptr, child->name, nullptr);
        xmlAddChild(element, xmlNewDocTextLen(out.get(), xc(text.c_str()), static_cast<int>(text.size())));
    }
    return cc_xml_to_string(out.get());
}

// Expects XML that has already parsed once, since the document is not tested for null; dump calls
// it only after canonicalSettings accepted the same text. The final 1 asks libxml2 for
// indentation.
std::string indented(const std::string& xml) {
    XmlDoc doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                             XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET));
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(doc.get(), &text, &size, 1);
    std::string out(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    return out;
}

// An optional keeps "not given" apart from "given but empty", which parse needs in order to refuse
// an empty --key.
struct Options {
    std::string command;
    std::optional<std::string> key;
    std::optional<std::string> dataDir;
};

// Fills why and returns nothing on a mistake, leaving the printing to main. Options are read
// before the command is judged, so with both wrong the unexpected argument is reported.
std::optional<Options> parse(int argc, char** argv, std::string* why) {
    Options options;
    if (argc < 2) {
        *why = "no command";
        return std::nullopt;
    }
    options.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Both options share one path, and the conditional picks the field to assign to. A
        // repeated option keeps its last value.
        if (arg == "--key" || arg == "--data-dir") {
            // A missing value is said as such, not as an unexpected argument.
            if (i + 1 >= argc) {
                *why = arg + " needs a value";
                return std::nullopt;
            }
            (arg == "--key" ? options.key : options.dataDir) = argv[++i];
        } else {
            *why = "unexpected argument " + arg;
            return std::nullopt;
        }
    }
    const bool codecCommand = options.command == "encrypt" || options.command == "decrypt";
    const bool storeCommand = options.command == "dump" || options.command == "restore";
    if (!codecCommand && !storeCommand) {
        *why = "unknown command " + options.command;
        return std::nullopt;
    }
    if (codecCommand && (!options.key || options.key->empty() || options.dataDir)) {
        *why = options.command + " needs --key K (not empty) and no --data-dir";
        return std::nullopt;
    }
    // The store's key is built from the device identity in main, so a key given here could only
    // contradict it.
    if (storeCommand && options.key) {
        *why = options.command + " takes its key from the data directory, not --key";
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    // Help is answered only when it stands alone; next to other arguments it goes through parse
    // like any other word.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    std::string why;
    const auto options = parse(argc, argv, &why);
    if (!options) {
        return usage(why);
    }
    // Standard output carries only the result.
    services::setLogSink([](std::string_view line) { std::cerr << "slidemerge-store: " << line << "\n"; });

    if (options->command == "encrypt") {
        const std::string plain = readStdin();
        if (plain.find('\0') != std::string::npos) {
            return failWith("the input holds a NUL byte, which the stored format cannot carry");
        }
        return writeStdout(codec::rc4_base64_encrypt(*options->key, plain)) ? 0
                                                                            : failWith("cannot write output");
    }
    if (options->command == "decrypt") {
        // On failure why holds the reason decipher gave, so the message can tell bad Base64 from a
        // wrong key.
        const auto plain = decipher(*options->key, readStdin(), &why);
        if (!plain) {
            return failWith(why);
        }
        return writeStdout(*plain) ? 0 : failWith("cannot write output");
    }

    // encrypt and decrypt have returned by now, so they never touch a data directory.
    desktop::DesktopHost host(options->dataDir ? std::filesystem::path(*options->dataDir)
                                               : desktop::DesktopHost::defaultDataDir());
    if (options->command == "dump") {
        const auto stored = host.readSettings();
        if (!stored) {
            return failWith("no stored settings in " + host.dataDir().string());
        }
        // The cipher key is the fixed prefix followed by the device identity. Dump takes the
        // identity as stored and uses an empty one when there is none.
        const std::string key =
            std::string(VantorUserDefault_android::passwordPrefix()) + host.storedDeviceId().value_or("");
        const auto plain = decipher(key, *stored, &why);
        if (!plain) {
            return failWith("stored settings in " + host.dataDir().string() + ": " + why);
        }
        // Only the verdict matters here; the rebuilt text is dropped and the stored text itself is
        // printed. This check also guarantees that indented gets XML that parses.
        if (!canonicalSettings(*plain, &why)) {
            return failWith("stored settings in " + host.dataDir().string() +
                            " are not a settings document: " + why);
        }
        return writeStdout(indented(*plain)) ? 0 : failWith("cannot write output");
    }

    // restore
    const auto canonical = canonicalSettings(readStdin(), &why);
    // The input is judged before the lock is taken or anything is written, so a bad document
    // leaves the stored settings as they were.
    if (!canonical) {
        return failWith("the input is not a settings document: " + why);
    }
    // A running game would write its own settings over the restored ones at its next move.
    bool busy = false;
    // The lock object lives until main returns and so covers the write below. busy separates a
    // running game from a lock that failed for another reason, which why then explains.
    const auto lock = desktop::DataDirLock::acquire(host.dataDir(), &busy, &why);
    if (!lock) {
        return failWith(busy ? "the game is running on " + host.dataDir().string() + "; close it first"
                             : "cannot lock " + host.dataDir().string() + ": " + why);
    }
    // Must be put together just as dump does it, prefix first and then identity, or the settings
    // written here could not be deciphered again.
    const std::string key = std::string(VantorUserDefault_android::passwordPrefix()) + host.deviceId();
    if (!host.writeSettings(codec::rc4_base64_encrypt(key, *canonical))) {
        return failWith("cannot store the settings in " + host.dataDir().string());
    }
    return 0;
}
