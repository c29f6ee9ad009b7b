/*
 * Writes log lines to a file that is moved aside at each start and whenever the next line would
 * pass the size limit. start prepares the directory and calls open, and write counts bytes and
 * calls open again when the file is full. If that reopening fails, file_ stays null and later
 * lines are dropped quietly.
 */
#include "LogFile.h"

#include "DesktopHost.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace desktop {

std::unique_ptr<LogFile> LogFile::start(const std::filesystem::path& dir, std::string* why,
                                        std::size_t maxBytes) {
    if (!ensureDataDirectory(dir, why))
        return nullptr;
    std::unique_ptr<LogFile> log(new LogFile(dir, maxBytes));
    if (!log->open(why))
        return nullptr;
    return log;
}

LogFile::~LogFile() {
    if (file_)
        std::fclose(file_);
}

bool LogFile::open(std::string* why) {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // The last file moves aside; a missing one is no failure.
    const auto old = path_.parent_path() / kOldFile;
    if (::rename(path_.c_str(), old.c_str()) != 0 && errno != ENOENT) {
        if (why)
            *why = "cannot move " + path_.string() + " aside: " + std::strerror(errno);
        return false;
    }
    // Never through a link: the log is written where the player's data lives.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    file_ = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!file_) {
        if (why)
            *why = "cannot write " + path_.string() + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bytes_ = 0;
    return true;
}

void LogFile::write(std::string_view line) {
    if (!file_)
        return;
    // The 1 is the newline. With a limit of 100 and 90 bytes written, a line of 10 makes 101 and
    // starts a new file. An empty file takes even an overlong line.
    if (bytes_ + line.size() + 1 > maxBytes_ && bytes_ > 0 && !open(nullptr))
        return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    bytes_ += line.size() + 1;
}

} // namespace desktop
