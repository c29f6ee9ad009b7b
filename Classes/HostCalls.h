#pragma once

#include <memory>
#include <optional>
#include <string>

// The game's calls into its host: static methods of the host class "com/vantor/Vantor", looked up by name on
// every call. Two implementations: JNI (the Android host, and the desktop JVM in tests) and the native
// desktop host. Every call reports whether the host has the method, so callers can log it and fall back.
namespace host {

// How a host string becomes bytes: the store's texts go through GB2312, everything else through UTF-8.
enum class Charset { Utf8, Gb2312 };

class HostCalls {
public:
    virtual ~HostCalls() = default;

    // "()Ljava/lang/String;". A null or empty reply gives "". nullopt: no such method.
    virtual std::optional<std::string> callString(const char* method, Charset charset) = 0;
    // "()V". false: no such method.
    virtual bool callVoid(const char* method) = 0;
    // "(Ljava/lang/String;)V".
    virtual bool callVoidString(const char* method, const std::string& argument) = 0;
    // "(Ljava/lang/String;Ljava/lang/String;)V".
    virtual bool callVoidStringString(const char* method, const std::string& first,
                                      const std::string& second) = 0;
    // "()I".
    virtual std::optional<int> callInt(const char* method) = 0;
};

// A host that has no methods at all (no host class).
class NoHost final : public HostCalls {
public:
    std::optional<std::string> callString(const char*, Charset) override { return std::nullopt; }
    bool callVoid(const char*) override { return false; }
    bool callVoidString(const char*, const std::string&) override { return false; }
    bool callVoidStringString(const char*, const std::string&, const std::string&) override { return false; }
    std::optional<int> callInt(const char*) override { return std::nullopt; }
};

// The process's host, installed once before the game starts: by the library load entry on Android and in the
// JVM, by main() on the desktop. Until then (and after installing null) it is a NoHost.
void installHost(std::shared_ptr<HostCalls> host);
std::shared_ptr<HostCalls> currentHost();

} // namespace host
