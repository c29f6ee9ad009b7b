/*
 * Lets a second copy ask the running one for its window over a Unix stream socket, with one
 * request line and one reply line per connection. The listener's thread accepts a connection,
 * checks the peer's user and the request, then parks the question in fields guarded by the mutex.
 * The window's thread sees it through asked() and settles it with answer(), which wakes the
 * listener's thread to send the reply. The destructor stops that thread through both the condition
 * variable and the event descriptor, since it may be waiting on either.
 */
#include "ComeForward.h"

#include "Fd.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace desktop {

namespace fs = std::filesystem;

namespace {

// Both sides compare these lines whole, newline included, so a line cut short never matches. Each
// must stay under readLine's 64 bytes.
constexpr std::string_view kRequest = "come forward\n";
constexpr std::string_view kBrought = "brought forward\n";
constexpr std::string_view kNotBrought = "not brought forward\n";
// How long the holder's window thread may take to answer, and the second copy to wait for that.
constexpr auto kWindowAnswer = std::chrono::seconds(2);
// Longer than kWindowAnswer, so a holder whose window stays silent can still send its refusal
// after 2 s, before the asker gives up at 3 s.
constexpr int kReplyMs = 3000;
constexpr int kRequestMs = 1000;

// Reads errno, so it has to run before any cleanup call that could change it.
std::string failed(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The socket's address. A directory whose path does not fit an address is reached through an open
// descriptor of it, held in dirFd while the address is in use.
bool addressOf(const fs::path& dir, Fd& dirFd, sockaddr_un& address, std::string* why) {
    address = {};
    address.sun_family = AF_UNIX;
    std::string path = (dir / ComeForwardListener::kFile).string();
    // A path exactly as long as sun_path is too long as well: the zeroed address must keep one
    // byte after the path as its terminator.
    if (path.size() >= sizeof address.sun_path) {
        dirFd.reset(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (dirFd.get() < 0) {
            *why = failed("cannot open " + dir.string());
            return false;
        }
        // Resolves through the open descriptor, as in /proc/self/fd/7/lock.sock, so the length of
        // dir no longer counts. Closing dirFd before bind or connect would break the address.
        path = "/proc/self/fd/" + std::to_string(dirFd.get()) + "/" + ComeForwardListener::kFile;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// The kernel supplies the peer's credentials, not the peer itself. A failed query counts as
// another user.
bool sameUser(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// One short line (its newline kept), or what came before the time ran out or the peer closed.
std::string readLine(int socket, int timeoutMs) {
    // One deadline for the whole line: a peer sending byte by byte, or a signal, cannot extend the
    // wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    while (line.size() < 64 && (line.empty() || line.back() != '\n')) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{socket, POLLIN, 0};
        if (left.count() <= 0)
            break;
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[64];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        line.append(buffer, std::size_t(n));
    }
    return line;
}

void sendAll(int socket, std::string_view text) {
    while (!text.empty()) {
        // MSG_NOSIGNAL turns a peer that has already closed into an error return; otherwise
        // SIGPIPE could end the game.
        const ssize_t n = ::send(socket, text.data(), text.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(std::size_t(n));
    }
}

} // namespace

std::unique_ptr<ComeForwardListener> ComeForwardListener::open(const fs::path& dir, std::string* why) {
    const fs::path path = dir / kFile;
    // A killed copy's socket stays behind; whatever else sits at the name (a link, say) is only unlinked,
    // never followed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        *why = failed("cannot replace " + path.string());
        return nullptr;
    }
    Fd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    Fd dirFd;
    sockaddr_un address{};
    if (listening.get() < 0) {
        *why = failed("cannot make a socket");
        return nullptr;
    }
    if (!addressOf(dir, dirFd, address, why))
        return nullptr;
    // The name exists from here on, so each later failure unlinks it. Connections are refused
    // until listen, which comes after the chmod.
    if (::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *why = failed("cannot listen at " + path.string());
        return nullptr;
    }
    // The data directory is the player's alone; so is its socket, whatever the umask made it.
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(listening.get(), 4) != 0) {
        *why = failed("cannot listen at " + path.string());
        ::unlink(path.c_str());
        return nullptr;
    }
    Fd wake(::eventfd(0, EFD_CLOEXEC));
    if (wake.get() < 0) {
        *why = failed("cannot make an event descriptor");
        ::unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<ComeForwardListener>(
        new ComeForwardListener(path, listening.release(), wake.release()));
}

// The thread starts inside the initializer list, so thread_ must stay the last member declared:
// run() uses the mutex, the flags and both descriptors at once.
ComeForwardListener::ComeForwardListener(fs::path socket, int listening, int wake)
    : socket_(std::move(socket)), listening_(listening), wake_(wake), thread_([this] { run(); }) {}

ComeForwardListener::~ComeForwardListener() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    const std::uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    // Joined before the descriptors are closed, as run() still polls them. This can take up to
    // kRequestMs if a connected peer has sent nothing.
    thread_.join();
    ::close(listening_);
    ::close(wake_);
    // Still the lock's holder: nobody else put anything at the name meanwhile.
    ::unlink(socket_.c_str());
}

bool ComeForwardListener::asked() {
    std::lock_guard lock(mutex_);
    // Turns false as soon as an answer is in, so the window's thread does not act twice on one
    // question.
    return asked_ && !answer_;
}

void ComeForwardListener::answer(bool broughtForward) {
    {
        std::lock_guard lock(mutex_);
        // An answer arriving after serve() gave up is dropped.
        if (!asked_)
            return;
        answer_ = broughtForward;
    }
    changed_.notify_all();
}

void ComeForwardListener::run() {
    for (;;) {
        pollfd fds[2] = {{listening_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the listening socket, so stopping wins over a connection that is also
        // waiting.
        if (fds[1].revents != 0)
            return;
        // The listening socket is non-blocking: if the connection vanished after poll, accept4
        // fails and the loop goes on.
        Fd connection(::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.get() >= 0)
            serve(connection.get());
    }
}

void ComeForwardListener::serve(int connection) {
    if (!sameUser(connection) || readLine(connection, kRequestMs) != kRequest)
        return;
    bool brought = false;
    {
        std::unique_lock lock(mutex_);
        asked_ = true;
        // Clears the previous question's answer, which would otherwise end the wait at once.
        answer_.reset();
        changed_.wait_for(lock, kWindowAnswer, [this] { return answer_.has_value() || stop_; });
        // A timeout and a shutdown both leave no answer and count as not brought forward.
        brought = answer_.value_or(false);
        asked_ = false;
    }
    sendAll(connection, brought ? kBrought : kNotBrought);
}

bool askToComeForward(const fs::path& dir, std::string* why) {
    const fs::path path = dir / ComeForwardListener::kFile;
    struct stat st {};
    // lstat, so a link at the name is seen as a link and turned down below.
    if (::lstat(path.c_str(), &st) != 0) {
        *why =
            errno == ENOENT ? "it does not listen for other copies" : failed("cannot find " + path.string());
        return false;
    }
    // Asked only where the player's own copy listens.
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
        *why = path.string() + " is not this user's socket";
        return false;
    }
    Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    Fd dirFd;
    sockaddr_un address{};
    if (socket.get() < 0) {
        *why = failed("cannot make a socket");
        return false;
    }
    if (!addressOf(dir, dirFd, address, why))
        return false;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Refused: a socket a killed copy left, while whoever holds the lock now does not listen.
        *why = errno == ECONNREFUSED ? "it does not listen for other copies" : failed("cannot reach it");
        return false;
    }
    // Checked again on the connection itself, because the name may have changed hands since lstat.
    if (!sameUser(socket.get())) {
        *why = "another user listens at " + path.string();
        return false;
    }
    sendAll(socket.get(), kRequest);
    const std::string reply = readLine(socket.get(), kReplyMs);
    if (reply == kBrought)
        return true;
    *why = reply == kNotBrought ? "its window did not answer in time" : "it did not answer";
    return false;
}

} // namespace desktop
