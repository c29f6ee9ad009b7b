// The desktop game: a window (or, with --headless, a script run on a virtual clock).
#include "DemoApp.h"
#include "Options.h"
#include "ScriptRunner.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/sdl/WindowBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include "AppDelegate.h"
#include "BoardScriptCommands.h"
#include "ComeForward.h"
#include "DesktopAudio.h"
#include "DesktopHost.h"
#include "DesktopProduct.h"
#include "LogFile.h"
#include "LogicalWindow.h"
#include "MessageBox.h"
#include "RendererChoice.h"
#include "ReplayPlayer.h"
#include "ReplayRecorder.h"
#include "SavedFirstOutput.h"
#include "StopSignals.h"
#include "StorageBoxes.h"
#include "VantorUserDefault_android.h"
#include "WindowState.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace {

using Product = std::unique_ptr<desktop::DesktopProduct>;
// What the game is given as its host in place of the desktop host (a replay's watch); empty: the host.
using HostWatch = std::function<std::shared_ptr<host::HostCalls>(std::shared_ptr<desktop::DesktopHost>)>;

// The host the game is given: watched by the replay being played, else by the session's recorder.
HostWatch watchFor(std::optional<replay::ReplayPlayer>& player,
                   std::optional<replay::ReplayRecorder>& recorder) {
    if (player)
        return [&player](std::shared_ptr<desktop::DesktopHost> h) { return player->watch(std::move(h)); };
    if (recorder)
        return [&recorder](std::shared_ptr<desktop::DesktopHost> h) { return recorder->watch(std::move(h)); };
    return {};
}

std::unique_ptr<engine::Application> makeApplication(const DesktopOptions& opts, Product& product,
                                                     const HostWatch& watch = {}) {
    if (!opts.demo) {
        // First: the delegate points the services' log at the engine's before any of them writes a line.
        auto app = std::make_unique<AppDelegate>(opts.seed);
        auto host = desktop::DesktopHost::install(opts.dataDir, opts.language);
        if (host)
            host->onExit = [] { engine::Director::instance().end(); };
        if (host && watch)
            host::installHost(watch(host));
        BoardScriptCommands::install(engine::Director::instance().scriptHooks());
        product = std::make_unique<desktop::DesktopProduct>(host);
        return app;
    }
    return std::make_unique<DemoApp>();
}

void productStarted(Product& product) {
    if (product)
        product->started();
}

std::shared_ptr<desktop::DesktopHost> installedDesktopHost() {
    auto current = host::currentHost();
    if (auto watched = std::dynamic_pointer_cast<replay::WatchedHost>(current))
        current = watched->inner();
    return std::dynamic_pointer_cast<desktop::DesktopHost>(current);
}

// Everything the game handed to the desktop host is on disk, and the log is in its file: before an exit.
void waitForSaves() {
    if (auto desktopHost = installedDesktopHost())
        desktopHost->waitForWrites();
    engine::Log::flush();
}

// A script's reply goes out once what the game had saved by then is stored, and its log lines are in their
// file; the script goes on meanwhile.
desktop::SaveTickets replyTickets() {
    auto desktopHost = installedDesktopHost();
    desktop::SaveTickets tickets;
    tickets.ticket = [desktopHost]() -> std::uint64_t {
        if (desktopHost)
            desktopHost->reportWriteFailure();
        engine::Log::flush();
        return desktopHost ? desktopHost->savesHanded() : 0;
    };
    if (desktopHost) {
        tickets.await = [desktopHost](std::uint64_t ticket) { desktopHost->waitForSave(ticket); };
        tickets.failure = [desktopHost](std::uint64_t ticket) { return desktopHost->saveFailure(ticket); };
    }
    return tickets;
}

// Settings flushed and the window size stored while the engine still runs.
void productShutdown(Product& product) {
    if (product) {
        product->shutdown();
        waitForSaves();
        engine::log("desktop: settings flushed");
    }
}

std::filesystem::path dataDirOf(const DesktopOptions& opts) {
    return opts.dataDir.empty() ? desktop::DesktopHost::defaultDataDir()
                                : std::filesystem::path(opts.dataDir);
}

using DataDirHold = std::optional<desktop::DataDirLock>;

// The language the game would speak: --lang, else the one chosen on the settings screen, else the system's.
bool speaksChinese(const DesktopOptions& opts) {
    std::string language = opts.language;
    if (language.empty() && !opts.demo)
        language = desktop::Volumes::load(dataDirOf(opts)).language;
    if (language.empty())
        language = desktop::languageFromEnvironment([](const char* name) { return std::getenv(name); });
    return language.rfind("zh", 0) == 0;
}

// The box closes by itself once the window it speaks of is in front: the player sees the answer there.
constexpr std::chrono::seconds kBroughtForwardBox{4};

// One copy of the game per data directory, held until the process ends. False: another copy holds it; this
// one has said so (standard error, and a message box when windowed) and has touched nothing. A window run
// asks the copy holding it to bring its window to the front first.
bool holdDataDir(const DesktopOptions& opts, DataDirHold& hold) {
    if (opts.demo)
        return true;
    const std::filesystem::path dir = dataDirOf(opts);
    bool busy = false;
    std::string why;
    hold = desktop::DataDirLock::acquire(dir, &busy, &why);
    if (hold) {
        hold->removeStaleTemporaries(dir);
        return true;
    }
    if (!busy) {
        // A lock that cannot be taken (a link, another user's file) would let two copies share the directory.
        std::cerr << "slidemerge: " << desktop::lockRefusedText(dir.string(), why, false) << "\n";
        if (!opts.headless)
            desktop::showMessageBox("error", "Slidemerge",
                                    desktop::lockRefusedText(dir.string(), why, speaksChinese(opts)));
        return false;
    }
    // A script run is nobody's to bring a player's window forward.
    if (opts.headless) {
        std::cerr << "slidemerge: Slidemerge is already running on the data directory " << dir.string()
                  << "; close it first.\n";
        return false;
    }
    std::string unreached;
    const bool brought = desktop::askToComeForward(dir, &unreached);
    const std::string sentence =
        "Slidemerge is already running on the data directory " + dir.string() +
        (brought ? "; its window was brought to the front."
                 : ", and its window could not be brought to the front (" + unreached + "); close it first.");
    std::cerr << "slidemerge: " << sentence << "\n" << std::flush;
    const std::string said =
        !speaksChinese(opts) ? sentence
        : brought
            ? "Slidemerge 已在数据目录 " + dir.string() + " 上运行，它的窗口已被带到最前面。"
            : "Slidemerge 已在数据目录 " + dir.string() + " 上运行，但无法把它的窗口带到最前面；请先关闭它。";
    desktop::showMessageBox(brought ? "information" : "error", "Slidemerge", said,
                            brought ? std::optional<std::chrono::milliseconds>(kBroughtForwardBox)
                                    : std::nullopt);
    return false;
}

// A window run's lines are for a bug report, not for the terminal it was started from: they go to the data
// directory's log.txt (the previous run's kept as log.old.txt), unless --log chose a file.
void startWindowLog(const DesktopOptions& opts) {
    if (opts.demo)
        return;
    const std::filesystem::path dir =
        opts.dataDir.empty() ? desktop::DesktopHost::defaultDataDir() : std::filesystem::path(opts.dataDir);
    std::string why;
    std::shared_ptr<desktop::LogFile> file = desktop::LogFile::start(dir, &why);
    if (!file) {
        std::cerr << "slidemerge: " << why << "; the log goes to standard error\n";
        return;
    }
    engine::Log::setSink([file](std::string_view line) { file->write(line); });
}

// The window size the player left, shrunk to fit the screen; false when none is remembered.
bool rememberedWindowSize(const DesktopOptions& opts, int& w, int& h) {
    if (opts.demo)
        return false;
    auto dir =
        opts.dataDir.empty() ? desktop::DesktopHost::defaultDataDir() : std::filesystem::path(opts.dataDir);
    // Quiet: the product reads it again and says what is wrong with it.
    auto stored = desktop::WindowState(dir).load(desktop::WindowState::Unreadable::Quiet);
    if (!stored)
        return false;
    std::optional<desktop::WindowSize> size = stored->size;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        *size = desktop::WindowState::fitWithin(*size, {usable.w, std::max(usable.h - 40, 160)});
    w = size->width;
    h = size->height;
    return true;
}

std::string exeDir(const char* argv0) {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        p = std::filesystem::absolute(argv0, ec);
    return p.parent_path().string();
}

// The replay list's choice plays in a process of its own (a window, or headless in a headless run): this
// game runs on. The child is waited for aside, so none is left behind unreaped.
void watchReplayAside(const std::filesystem::path& file, bool headless) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        engine::log("desktop: cannot find this program to watch %s", file.c_str());
        return;
    }
    std::vector<std::string> args{self.string()};
    if (headless)
        args.emplace_back("--headless");
    args.emplace_back("--replay");
    args.emplace_back(file.string());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (headless) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        engine::log("desktop: cannot start the replay %s: %s", file.c_str(), std::strerror(failed));
        return;
    }
    engine::log("desktop: watching the replay %s (process %d)", file.c_str(), int(pid));
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The window opens at 640 x 960 pixels, smaller when the screen is not that tall.
void defaultWindowSize(int& w, int& h) {
    w = 640;
    h = 960;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < h + 60) {
        float f = float(usable.h - 60) / float(h);
        w = int(float(w) * f);
        h = int(float(h) * f);
    }
}

// The player's volumes and the music's pause while the window has no focus sit around the engine's audio.
std::unique_ptr<engine::Audio> wrapAudio(std::unique_ptr<engine::Audio> audio) {
    return std::make_unique<desktop::DesktopAudio>(std::move(audio));
}

// The logical window follows the surface's aspect: 640 points wide, 960..1136 high.
void setView(int w, int h) {
    const LogicalWindow fit = computeLogicalWindow(w, h);
    auto& d = engine::Director::instance();
    d.setFrameSize({float(LogicalWindow::kWidth), float(fit.height)});
    d.setContentScaleFactor(fit.scale);
}

// SDL falls back on drivers that show nothing ("offscreen", "dummy") when no display is reachable; such a
// driver counts only when SDL_VIDEODRIVER asks for it by name.
bool drawsNowhere(const char* driver, const char* requested) {
    if (!driver || (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0))
        return false;
    return !requested || SDL_strcasecmp(requested, driver) != 0;
}

// The video subsystem on a real display; false (and one sentence on standard error) without one.
bool openDisplay() {
    const char* why = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        why = SDL_GetError();
    else if (drawsNowhere(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER")))
        why = "only a driver that shows nothing was found";
    if (!why)
        return true;
    std::cerr
        << "slidemerge: there is no display to open the window on (" << why
        << "), so set DISPLAY or WAYLAND_DISPLAY, or run headless: slidemerge --headless --script FILE\n";
    SDL_Quit();
    return false;
}

// A warning while the game runs. A stop that came while it was shown acts once it is gone, as it would have
// on the game (SIGTERM and SIGINT end it in order).
void sayWhilePlaying(const std::string& text) {
    if (const int signal = desktop::showMessageBox("warning", "Slidemerge", text))
        ::raise(signal);
}

// A replay asked for in a window that cannot be played is said in a message box too: the viewer may not
// be looking at a terminal. In the language the game would have spoken.
void sayReplayRefused(const DesktopOptions& opts, const std::string& why) {
    const bool chinese = speaksChinese(opts);
    if (!openDisplay())
        return;
    const std::string text =
        std::string(chinese ? "无法播放这个回放。\n\n" : "This replay cannot be played.\n\n") + why;
    desktop::showMessageBox("error", chinese ? "Slidemerge 回放" : "Slidemerge replay", text);
}

} // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails (EFBIG) and says so where saves say it, instead of the process
    // being killed without a word.
    ::signal(SIGXFSZ, SIG_IGN);
    std::string error;
    auto opts = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!opts) {
        std::cerr << "slidemerge: " << error << "\n";
        return 2;
    }
    if (opts->help) {
        std::cout << optionsHelp();
        return 0;
    }
    if (opts->askGlDriver) {
        // Asked by a game that may be stopped before the answer: this ends with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const std::optional<std::string> name = engine::WindowBackend::askAcceleratedRenderer();
        if (name)
            std::cout << *name << "\n" << std::flush;
        // Without exit handlers: a GL driver's own teardown adds nothing to the answer.
        std::_Exit(name ? 0 : 1);
    }
    if (!opts->messageBox.empty())
        return desktop::runMessageBox(opts->messageBox[0], opts->messageBox[1], opts->messageBox[2]);
    // A headless run told to stop ends in order from here on: its saves written, its scratch copy removed.
    std::optional<desktop::StopOnSignals> stopOnSignals;
    if (opts->headless)
        stopOnSignals.emplace();
    // A replay runs on a scratch data directory holding the settings it started from, with the session's
    // language, seed and window size; the player's own directory is never touched.
    std::optional<replay::ReplayPlayer> player;
    std::optional<replay::ScratchDir> scratch;
    if (!opts->replay.empty()) {
        replay::Loaded loaded = replay::loadReplay(opts->replay);
        if (!loaded.file) {
            std::cerr << "slidemerge: " << loaded.refusal << "\n";
            if (!opts->headless)
                sayReplayRefused(*opts, loaded.refusal);
            return replay::kReplayRefused;
        }
        if (!loaded.note.empty())
            std::cerr << "slidemerge: " << loaded.note << "\n";
        std::string why;
        scratch = replay::ScratchDir::create(loaded.file->header, why);
        if (!scratch) {
            std::cerr << "slidemerge: " << why << "\n";
            return 1;
        }
        const replay::ReplayHeader& h = loaded.file->header;
        opts->dataDir = scratch->path().string();
        opts->language = h.language;
        opts->seed = h.seed;
        opts->width = h.widthPx;
        opts->height = h.heightPx;
        player.emplace(std::move(*loaded.file));
    }
    // The language chosen on the settings screen, unless --lang (or the replay) says which.
    if (opts->language.empty() && !opts->demo)
        opts->language = desktop::Volumes::load(dataDirOf(*opts)).language;
    // Before anything is touched: a window run without a display ends here.
    if (!opts->headless && !openDisplay())
        return 1;
    // A replay's scratch directory holds its own lock.
    DataDirHold dataDirHold;
    if (!scratch && !holdDataDir(*opts, dataDirHold))
        return 1;
    // A window's log is read while it runs; the headless runner's at its replies.
    const auto logFlush = opts->headless ? engine::Log::Flush::WhenAsked : engine::Log::Flush::EachLine;
    if (!opts->logFile.empty() && !engine::Log::toFile(opts->logFile, logFlush)) {
        std::cerr << "slidemerge: cannot write the log file " << opts->logFile << "\n";
        return 2;
    }
    if (opts->logFile.empty() && !opts->headless && !player)
        startWindowLog(*opts);
    if (opts->headless && opts->script.empty() && !player) {
        std::cerr << "slidemerge: --headless needs --script FILE or --replay FILE\n";
        return 2;
    }
    if (opts->headless && !player && !std::filesystem::is_regular_file(opts->script)) {
        std::cerr << "slidemerge: cannot read the script " << opts->script << "\n";
        return 2;
    }

    auto& d = engine::Director::instance();
    std::string resources = opts->resources;
    // An installed game takes the assets installed beside it before those of the tree it was built in.
    if (resources.empty()) {
        std::error_code ec;
        auto installed = std::filesystem::path(exeDir(argv[0])) / "../share/slidemerge/Resources";
        if (std::filesystem::is_directory(installed, ec)) {
            resources = installed.lexically_normal().string();
            engine::log("resources: %s", resources.c_str());
        }
    }
    d.files().setSearchPaths(AppDelegate::resourceSearchPaths(resources, exeDir(argv[0])));
    d.files().setWritablePath(opts->dataDir.empty() ? desktop::DesktopHost::defaultDataDir().string()
                                                    : opts->dataDir);
    if (opts->seed)
        d.setRandomSeed(*opts->seed);

    IMG_Init(IMG_INIT_PNG);
    int code = 0;
    if (opts->headless) {
        int w = opts->width ? opts->width : 640, h = opts->height ? opts->height : 960;
        setView(w, h);
        auto backend = engine::HeadlessBackend::create(w, h);
        if (!backend) {
            std::cerr << "slidemerge: cannot create the off-screen surface\n";
            code = 1;
        } else {
            d.setAudio(wrapAudio(std::make_unique<engine::RecordingAudio>()));
            std::optional<replay::ReplayRecorder> recorder;
            if (opts->record)
                recorder.emplace(dataDirOf(*opts));
            const HostWatch watch = watchFor(player, recorder);
            Product product;
            auto app = makeApplication(*opts, product, watch);
            if (!d.runApplication(std::move(app)))
                engine::log("the application did not start");
            productStarted(product);
            bool shutDown = false;
            const auto shutdownOnce = [&] {
                if (!std::exchange(shutDown, true))
                    productShutdown(product);
            };
            if (player && product) {
                player->begin(*product);
                code = player->runHeadless(*backend, shutdownOnce, std::cout);
            } else {
                desktop::SavedFirstOutput out(std::cout, replyTickets());
                ScriptRunner runner(*backend, out);
                if (recorder && product && recorder->begin({opts->seed, w, h}, *product)) {
                    runner.setInputTap(&*recorder);
                    product->recording = recorder->path();
                }
                if (product)
                    product->watchReplay = [](const std::filesystem::path& f) { watchReplayAside(f, true); };
                code = runner.runFile(opts->script);
                if (recorder)
                    recorder->ending();
            }
            shutdownOnce();
            if (recorder)
                recorder->finish();
            d.reset();
            waitForSaves();
            // A run whose saves did not all reach the disk did not do what it was asked.
            if (auto desktopHost = installedDesktopHost();
                desktopHost && !desktopHost->firstFailure().empty()) {
                std::cerr << "slidemerge: settings not stored: " << desktopHost->firstFailure() << "\n";
                code = code ? code : 1;
            }
        }
    } else {
        int w = opts->width, h = opts->height;
        if (!w && !rememberedWindowSize(*opts, w, h))
            defaultWindowSize(w, h);
        setView(w, h);
        using Choice = engine::WindowBackend::RendererChoice;
        Choice choice = opts->renderer == "software" ? Choice::Software
                        : opts->renderer == "gl"     ? Choice::Gl
                                                     : Choice::Automatic;
        const desktop::RendererMemo memo(dataDirOf(*opts));
        const bool chosen = choice == Choice::Automatic && !opts->demo;
        const std::optional<std::string> known = chosen ? memo.found() : std::nullopt;
        // A display set-up not met before starts on SDL's software renderer at once; its GL driver is
        // asked aside, for the next start.
        const bool ask = chosen && !known;
        if (ask) {
            engine::log("desktop: the GL driver of this display is not known yet: SDL's software renderer "
                        "this time, the driver asked aside");
            choice = Choice::Software;
        } else if (known && !known->empty()) {
            engine::log("desktop: GL on %s is a software rasteriser (found before on this display): SDL's "
                        "software renderer instead",
                        known->c_str());
            choice = Choice::Software;
        }
        auto backend = engine::WindowBackend::create("Slidemerge", w, h, wrapAudio, choice);
        if (backend && chosen && choice == Choice::Automatic && known != backend->softwareRasteriser())
            memo.store(backend->softwareRasteriser());
        // Once the window is up: the child's driver start does not compete with opening it.
        std::optional<desktop::RendererQuestion> asked;
        if (backend && ask)
            asked.emplace(memo, desktop::RendererQuestion::ownCommand());
        if (!backend) {
            code = 1;
        } else {
            backend->setIcon(d.files().fullPathFor("icon.png"));
            d.textureCache().decodeAhead(int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
            // Every window session of the game is recorded in the data directory's replays/.
            std::optional<replay::ReplayRecorder> recorder;
            if (!player && !opts->demo)
                recorder.emplace(dataDirOf(*opts));
            const HostWatch watch = watchFor(player, recorder);
            Product product;
            std::unique_ptr<desktop::ComeForwardListener> comeForward;
            auto app = makeApplication(*opts, product, watch);
            // A save that did not reach the disk is the player's to know about, once.
            if (auto desktopHost = installedDesktopHost(); desktopHost && !player)
                desktopHost->onWriteFailure = [said = *opts](const std::string& why) {
                    sayWhilePlaying(desktop::saveFailedText(why, speaksChinese(said)));
                };
            if (d.runApplication(std::move(app))) {
                productStarted(product);
                // Stored settings that could not be read are the player's to know about, once.
                if (const auto* store = VantorUserDefault_android::sharedUserDefault();
                    product && !player && !store->notice().empty())
                    sayWhilePlaying(
                        desktop::settingsUnreadableText(store->keptAside(), speaksChinese(*opts)));
                if (player && product) {
                    // The window's own input goes to the player's controls, never to the game.
                    player->begin(*product);
                    player->attach(*backend, backend->sdlWindow());
                } else if (product) {
                    if (recorder && recorder->begin({opts->seed, w, h}, *product)) {
                        recorder->attach(*backend);
                        product->recording = recorder->path();
                    }
                    product->watchReplay = [](const std::filesystem::path& f) { watchReplayAside(f, false); };
                    product->attachWindow({w, h}, backend->sdlWindow(), !opts->width);
                    // A second copy started on this data directory asks for this window instead.
                    std::string why;
                    comeForward = desktop::ComeForwardListener::open(dataDirOf(*opts), &why);
                    if (comeForward)
                        backend->setEachStep([&] {
                            if (comeForward->asked())
                                comeForward->answer(product->comeForward());
                        });
                    else
                        engine::log("desktop: another copy cannot ask for this window: %s", why.c_str());
                }
                code = backend->run();
                while (code == 0 && player && player->holdAtGameEnd())
                    code = backend->run();
                backend->setEachStep({});
                comeForward.reset();
                if (recorder)
                    recorder->ending();
            } else {
                code = 1;
            }
            productShutdown(product);
            if (player && product && code == 0)
                code = player->windowEnded(std::cerr);
            if (recorder)
                recorder->finish();
            backend->setInputTap(nullptr);
            d.reset();
            waitForSaves();
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    IMG_Quit();
    SDL_Quit();
    return code;
}
