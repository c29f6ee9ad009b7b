#pragma once

// The window's log in the data directory ("log.txt"). It stays small: each run starts a new file and keeps
// the previous run's as "log.old.txt" (replacing the one before), and a run whose file passes kMaxBytes
// moves it aside the same way and starts over. At most two files of kMaxBytes each.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace desktop {

class LogFile {
public:
    static constexpr const char* kFile = "log.txt";
    static constexpr const char* kOldFile = "log.old.txt";
    static constexpr std::size_t kMaxBytes = 1u << 20;

    // A new log in dir (created when missing); null with the reason in why when it cannot be written.
    static std::unique_ptr<LogFile> start(const std::filesystem::path& dir, std::string* why,
                                          std::size_t maxBytes = kMaxBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // One line (a newline is added), written through at once so a crash keeps it.
    void write(std::string_view line);
    const std::filesystem::path& path() const { return path_; }

private:
    LogFile(std::filesystem::path dir, std::size_t maxBytes) : path_(dir / kFile), maxBytes_(maxBytes) {}
    bool open(std::string* why);

    std::filesystem::path path_;
    std::size_t maxBytes_;
    std::FILE* file_ = nullptr;
    std::size_t bytes_ = 0;
};

} // namespace desktop
