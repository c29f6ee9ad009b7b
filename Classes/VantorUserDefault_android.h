#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "HostCalls.h"
#include "rules/Settings.h"

struct _xmlDoc;
struct _xmlNode;

// The game's persistent settings: an XML document ("userDefaultRoot", one child element per key) kept in
// memory and handed to the host enciphered on every flush. The host keeps the text; nothing touches files
// here.
class VantorUserDefault_android : public rules::Settings {
public:
    // The process's store, created and loaded on the first call from the installed host.
    static VantorUserDefault_android* sharedUserDefault();

    // Loads the document from this host right away (tests and tools make their own stores).
    explicit VantorUserDefault_android(std::shared_ptr<host::HostCalls> host);
    ~VantorUserDefault_android() override;
    VantorUserDefault_android(const VantorUserDefault_android&) = delete;
    VantorUserDefault_android& operator=(const VantorUserDefault_android&) = delete;

    // Reads give the default when the key or the document is missing, or the key is not a valid element name.
    bool getBoolForKey(const std::string& key, bool defaultValue) override;
    int getIntegerForKey(const std::string& key, int defaultValue) override;
    float getFloatForKey(const std::string& key, float defaultValue);
    double getDoubleForKey(const std::string& key, double defaultValue);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue) override;

    // Writes change the document only; flush() hands it to the host. Without a document they do nothing.
    void setBoolForKey(const std::string& key, bool value) override;
    void setIntegerForKey(const std::string& key, int value) override;
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value) override;

    void flush() override;

    // Prefix followed by the host's device identity; asks the host every time.
    std::string getPassword();
    // Hands an empty document to the host (first run).
    void createXMLFile();

    bool hasDocument() const { return doc_ != nullptr; }
    // What the player must be told about the stored settings (unreadable: kept aside, or running on
    // defaults), in one sentence; empty when they were read.
    const std::string& notice() const { return notice_; }
    // Where the unreadable settings were kept aside; empty when they were not.
    const std::string& keptAside() const { return keptAside_; }
    // The document as it would be flushed, before enciphering; empty without a document.
    std::string documentText() const;
    // Each element's name and text in document order, as documentText() would read back; nothing without a
    // document.
    void forEachSetting(const std::function<void(const char* key, const char* value)>& visit) const;

    // The built-in part of the password (a build setting).
    static std::string_view passwordPrefix();
    // Keys must be XML element names without a colon, or the document could not be read back.
    static bool isValidKey(std::string_view key);
    // Values must be UTF-8 made of characters XML allows in text, for the same reason.
    static bool isValidValue(std::string_view value);

    static constexpr const char* kRootName = "userDefaultRoot";

private:
    _xmlNode* findElement(const std::string& key) const;
    std::optional<std::string> readText(const std::string& key) const;
    void writeText(const std::string& key, const std::string& text);
    void load();

    struct DocDeleter {
        void operator()(_xmlDoc* doc) const;
    };

    // The stored text as a document, or null when it is not one the store could have written.
    static std::unique_ptr<_xmlDoc, DocDeleter> parseDocument(const std::string& text);

    std::shared_ptr<host::HostCalls> host_;
    std::unique_ptr<_xmlDoc, DocDeleter> doc_;
    std::string notice_;
    std::string keptAside_;
};

// The document in the XML library's standard text (declaration, root, no indentation).
std::string cc_xml_to_string(const _xmlDoc* doc);
