#include "DesktopHost.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HostInbox.h"
#include "ServicesLog.h"

#ifndef SLIDEMERGE_CHANNEL
#error "SLIDEMERGE_CHANNEL must come from the build"
#endif

namespace desktop {

namespace fs = std::filesystem;

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool fail(std::string* error, const std::string& what) {
    if (error != nullptr) {
        *error = what + ": " + std::strerror(errno);
    }
    return false;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool syncDirectory(const fs::path& dir) {
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

std::optional<std::string> readWhole(const fs::path& path, bool* failed) {
    *failed = false;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno != ENOENT) {
            *failed = true;
        }
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            *failed = true;
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // No kernel randomness at all: fall back on what varies between machines and runs.
            std::random_device device;
            for (; got < bytes; ++got) {
                raw[got] = static_cast<char>(device());
            }
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : raw) {
        hex.push_back(kHex[(static_cast<unsigned char>(c) >> 4) & 0xf]);
        hex.push_back(kHex[static_cast<unsigned char>(c) & 0xf]);
    }
    return hex;
}

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

bool ensureDirectory(const fs::path& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        if (error != nullptr) {
            *error = "cannot create " + dir.string() + ": " + ec.message();
        }
        return false;
    }
    return true;
}

} // namespace

bool writeFileAtomically(const fs::path& target, std::string_view text, std::string* error,
                         const std::function<void()>& beforeRename) {
    fs::path dir = target.parent_path();
    if (dir.empty()) {
        dir = ".";
    }
    fs::path temp = target;
    temp += ".tmp";
    {
        Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (fd.get() < 0) {
            return fail(error, "cannot create " + temp.string());
        }
        if (!writeAll(fd.get(), text)) {
            const int saved = errno;
            ::unlink(temp.c_str());
            errno = saved;
            return fail(error, "cannot write " + temp.string());
        }
        if (::fsync(fd.get()) != 0) {
            const int saved = errno;
            ::unlink(temp.c_str());
            errno = saved;
            return fail(error, "cannot sync " + temp.string());
        }
        if (::close(fd.release()) != 0) {
            const int saved = errno;
            ::unlink(temp.c_str());
            errno = saved;
            return fail(error, "cannot close " + temp.string());
        }
    }
    if (beforeRename) {
        beforeRename();
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail(error, "cannot replace " + target.string());
    }
    if (!syncDirectory(dir)) {
        return fail(error, "cannot sync " + dir.string());
    }
    return true;
}

std::string mapLocaleTag(std::string_view locale) {
    const auto cut = locale.find_first_of(".@");
    const std::string_view tag = cut == std::string_view::npos ? locale : locale.substr(0, cut);
    if (tag == "zh_CN") {
        return "zh-cn";
    }
    if (tag == "zh_TW") {
        return "zh-tw";
    }
    if (tag == "zh_HK") {
        return "zh-hk";
    }
    return std::string(tag);
}

std::string languageFromEnvironment(const std::function<const char*(const char*)>& getEnv) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getEnv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string_view v(value);
        if (std::string_view(name) == "LANGUAGE") {
            // A priority list; its first non-empty entry is the wish.
            const auto first = v.find_first_not_of(':');
            if (first == std::string_view::npos) {
                continue;
            }
            v = v.substr(first);
            v = v.substr(0, v.find(':'));
        }
        std::string mapped = mapLocaleTag(v);
        if (!mapped.empty()) {
            return mapped;
        }
    }
    return "en";
}

fs::path DesktopHost::defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return fs::path(xdg) / "slidemerge";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / "slidemerge";
    }
    return fs::path(".slidemerge");
}

DesktopHost::DesktopHost(fs::path dataDir, std::string language)
    : dataDir_(std::move(dataDir)),
      language_(language.empty() ? languageFromEnvironment([](const char* n) { return std::getenv(n); })
                                 : std::move(language)) {}

std::shared_ptr<DesktopHost> DesktopHost::install(const fs::path& dataDir, const std::string& language) {
    auto desktopHost = std::make_shared<DesktopHost>(dataDir.empty() ? defaultDataDir() : dataDir, language);
    host::installHost(desktopHost);
    return desktopHost;
}

std::optional<std::string> DesktopHost::readSettings() const {
    bool failed = false;
    auto text = readWhole(dataDir_ / kSettingsFile, &failed);
    if (failed) {
        // Not "none": that would start afresh and overwrite what may still be there.
        services::log("cannot read %s: %s", (dataDir_ / kSettingsFile).c_str(), std::strerror(errno));
        return std::string();
    }
    return text;
}

bool DesktopHost::writeSettings(std::string_view text) {
    std::string error;
    if (!ensureDirectory(dataDir_, &error) || !writeFileAtomically(dataDir_ / kSettingsFile, text, &error)) {
        services::log("settings not stored: %s", error.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> DesktopHost::storedDeviceId() const {
    bool failed = false;
    const auto text = readWhole(dataDir_ / kDeviceIdFile, &failed);
    if (!text) {
        return std::nullopt;
    }
    std::string id = trimmed(*text);
    if (id.empty()) {
        return std::nullopt;
    }
    return id;
}

std::string DesktopHost::deviceId() {
    if (auto id = storedDeviceId()) {
        return *id;
    }
    std::string error;
    const std::string fresh = randomHex(16);
    if (ensureDirectory(dataDir_, &error)) {
        // Written aside and linked into place: the link fails if another process made one meanwhile, and the
        // identity in place is never half written.
        const fs::path target = dataDir_ / kDeviceIdFile;
        fs::path temp = target;
        temp += "." + std::to_string(::getpid()) + ".tmp";
        if (writeFileAtomically(temp, fresh, &error)) {
            // An empty identity file (made by hand) is replaced; otherwise the first identity wins.
            if (std::filesystem::exists(target) && !storedDeviceId()) {
                ::rename(temp.c_str(), target.c_str());
            } else {
                ::link(temp.c_str(), target.c_str());
                ::unlink(temp.c_str());
            }
            syncDirectory(dataDir_);
            if (auto id = storedDeviceId()) {
                return *id;
            }
            error = "cannot read back " + target.string();
        }
    }
    if (sessionId_.empty()) {
        services::log("device identity not stored (%s); settings of this run will not be readable later",
                      error.c_str());
        sessionId_ = fresh;
    }
    return sessionId_;
}

void DesktopHost::answerRating() {
    HostInbox::shared().postComment();
}

void DesktopHost::answerRedeem(int amount) {
    HostInbox::shared().postRedeemCoin(amount);
}

std::optional<std::string> DesktopHost::callString(const char* method, host::Charset) {
    const std::string_view m(method);
    if (m == "c2d_read_preferences") {
        return readSettings().value_or("none");
    }
    if (m == "c2d_get_only_id") {
        return deviceId();
    }
    if (m == "c2d_get_game_language") {
        return language_;
    }
    if (m == "c2d_get_game_version") {
        return SLIDEMERGE_VERSION_NAME;
    }
    if (m == "c2d_get_game_code") {
        return SLIDEMERGE_VERSION_CODE;
    }
    if (m == "c2d_get_umeng_channel") {
        return SLIDEMERGE_CHANNEL;
    }
    return std::nullopt;
}

bool DesktopHost::callVoid(const char* method) {
    const std::string_view m(method);
    if (m == "c2d_exit") {
        if (onExit) {
            onExit();
        } else {
            services::log("desktop host: exit requested");
        }
        return true;
    }
    if (m == "c2d_redeem") {
        if (onRedeemScreen) {
            onRedeemScreen();
        } else {
            services::log("desktop host: redeem screen requested");
        }
        return true;
    }
    if (m == "c2d_show_popupad" || m == "c2d_open_ad" || m == "c2d_close_ad" || m == "c2d_open_ow" ||
        m == "c2d_moregames" || m == "c2d_screenshot") {
        services::log("desktop host: %s does nothing here", method);
        return true;
    }
    return false;
}

bool DesktopHost::callVoidString(const char* method, const std::string& argument) {
    const std::string_view m(method);
    if (m == "c2d_write_preferences") {
        writeSettings(argument);
        return true;
    }
    if (m == "c2d_android_comment") {
        if (onRatingPrompt) {
            onRatingPrompt(argument);
        } else {
            services::log("desktop host: rating prompt \"%s\"", argument.c_str());
        }
        return true;
    }
    return false;
}

bool DesktopHost::callVoidStringString(const char* method, const std::string& first,
                                       const std::string& second) {
    if (std::string_view(method) == "c2d_msgbox") {
        services::log("desktop host: message \"%s\" \"%s\"", first.c_str(), second.c_str());
        return true;
    }
    return false;
}

std::optional<int> DesktopHost::callInt(const char* method) {
    if (std::string_view(method) == "c2d_operator") {
        return 0;
    }
    return std::nullopt;
}

} // namespace desktop
