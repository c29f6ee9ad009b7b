// A second copy of the game started on a data directory asks the copy holding its lock to bring its window
// to the front, through a Unix socket beside the lock. A socket rather than a pid and a signal: a pid read
// from a file may by then be a stranger's process, while an address nobody listens at only refuses.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace desktop {

// The holder's side: a thread answers at the socket; the window's thread brings the window forward.
class ComeForwardListener {
public:
    static constexpr const char* kFile = "lock.sock";

    // Listening at dir's socket, or null with the reason in why. Only the holder of dir's lock may open it:
    // whatever is at the socket's name (a killed copy's socket) is replaced.
    static std::unique_ptr<ComeForwardListener> open(const std::filesystem::path& dir, std::string* why);
    ~ComeForwardListener();
    ComeForwardListener(const ComeForwardListener&) = delete;
    ComeForwardListener& operator=(const ComeForwardListener&) = delete;

    // On the window's thread, at each step: true while a second copy waits for an answer.
    bool asked();
    // What the window's thread did about it.
    void answer(bool broughtForward);

private:
    ComeForwardListener(std::filesystem::path socket, int listening, int wake);
    void run();
    void serve(int connection);

    std::filesystem::path socket_;
    int listening_;
    int wake_; // written to stop the thread
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false;
    std::optional<bool> answer_;
    bool stop_ = false;
    std::thread thread_;
};

// The second copy's question to whoever holds dir's lock: true once its window is in front; else why says
// what went wrong (nobody listens, as a headless run or an older build; no answer in time).
bool askToComeForward(const std::filesystem::path& dir, std::string* why);

} // namespace desktop
