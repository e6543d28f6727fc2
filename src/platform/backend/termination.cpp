#include "platform/backend/termination.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/files/file_stop.h"

namespace platform {

// Kept into the start: a signal that came while a box of the start-up waited
// still ends the game. Forgotten when the platform ends.
std::atomic<bool> g_terminationSignal{false};

namespace {

std::atomic<int64_t> g_terminationDeadline{0};
std::atomic<bool> g_terminationAtStop{false};

// The signal the handler took last, so that a start of the process by itself
// hands it on.
std::atomic<int> g_lastSignal{0};
// From the last look at the request to the exec of a start of the process by
// itself, the thread that starts it holds the termination signals back.
std::atomic<bool> g_signalsHeld{false};
std::atomic<pid_t> g_holdingThread{0};

// The player holds a wait open (the depth of nested ones), since this time.
int g_playerWaits = 0;
int64_t g_playerWaitSince = 0;

// The forced end. The watchdog sleeps on the semaphore, which the first
// signal posts (sem_post may be called from a handler). Whichever of it and
// the orderly end moves the state off playing first has the end.
enum EndState : int { kPlaying, kOrderlyEnd, kExiting, kForcedEnd };
std::atomic<int> g_endState{kPlaying};
std::atomic<int64_t> g_orderlyEndBegan{0};
sem_t g_watchdogWake;
std::atomic<bool> g_watchdogWaits{false};
std::atomic<bool> g_watchdogWoken{false};
std::atomic<int> g_forcingSignal{0};
// When the watchdog's count began: the first signal, or the exit where it
// came first (no signal then: g_forcingSignal stays 0).
std::atomic<int64_t> g_watchedSince{0};
std::atomic<int> g_forcedExitCode{0};
std::atomic<int> g_orderlyExitCode{0};
std::atomic<ForcedEndWords> g_forcedEndWords{nullptr};
std::atomic<ForcedEndLog> g_forcedEndLog{nullptr};
// Saying it may wait itself (standard error into a pipe nobody reads, a game
// folder on a disk that does not answer): the alarm then ends the process.
constexpr unsigned kLastWordsSeconds = 2;
// The forced end begins by then at the latest, its last words included in the bound.
constexpr int64_t kForcedEndAtLatestMicroseconds = kEndedAtLatestMicroseconds - kLastWordsSeconds * 1'000'000;

// The watchdog's clock: the monotonic one, as the game's real-time clock is.
// Read in the handler too (clock_gettime may be called there).
int64_t monotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

void onTerminationSignal(int signal) {
    const int savedErrno = errno;
    g_lastSignal.store(signal);
    // The request before the close: whoever sees the window closed by the
    // signal sees the signal too, and leaves the frame to run on.
    g_terminationSignal.store(true);
    Backend_RequestClose();
    // Landed on another thread while the starting thread holds the signals
    // back: the exec would lose it. It waits on that thread instead, and the
    // new process takes it as it begins.
    if (g_signalsHeld.load()) tgkill(getpid(), g_holdingThread.load(), signal);
    // The first request starts the watchdog's count, unless the exit started it first.
    if (g_watchdogWaits.load() && !g_watchdogWoken.exchange(true)) {
        g_watchedSince.store(monotonicMicroseconds());
        g_forcingSignal.store(signal);
        sem_post(&g_watchdogWake);
    }
    errno = savedErrno;
}

// What a signal does from now on; async-signal-safe, as a child calls it
// between its fork and its exec.
void handleSignal(int signal, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

void sleepUntil(int64_t microseconds) {
    for (int64_t left; (left = microseconds - monotonicMicroseconds()) > 0;) {
        const timespec pause{static_cast<time_t>(left / 1'000'000),
                             static_cast<long>(left % 1'000'000) * 1000};
        nanosleep(&pause, nullptr);
    }
}

// How many times slower than on a machine at rest the game's thread runs: the
// load of the last minute over the processors, 1 or more.
double machineSlowness() {
    struct sysinfo info;
    const int processors = get_nprocs();
    if (sysinfo(&info) != 0 || processors <= 0) return 1.0;
    return std::max(1.0, static_cast<double>(info.loads[0]) / (1 << SI_LOAD_SHIFT) / processors);
}

// The time this process's threads have waited for a processor while ready to
// run (each thread's run delay, /proc/self/task/*/schedstat), in
// microseconds, or -1 where the kernel does not say. Plain system calls
// alone: the thread the game hangs in may hold the allocator's lock.
int64_t processorWaitMicroseconds() {
    const int tasks = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks < 0) return -1;
    int64_t nanoseconds = 0;
    bool read = false;
    alignas(8) char entries[4096];
    for (long got; (got = syscall(SYS_getdents64, tasks, entries, sizeof entries)) > 0;) {
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            char path[sizeof entry->d_name + 16];
            const size_t length = strnlen(entry->d_name, sizeof entry->d_name);
            std::memcpy(path, entry->d_name, length);
            std::memcpy(path + length, "/schedstat", sizeof "/schedstat");
            const int file = openat(tasks, path, O_RDONLY | O_CLOEXEC);
            if (file < 0) continue;
            char text[96];
            const ssize_t n = ::read(file, text, sizeof text - 1);
            close(file);
            if (n <= 0) continue;
            text[n] = '\0';
            // "<time on a processor> <time waited for one> <slices>"
            const char* field = std::strchr(text, ' ');
            if (!field) continue;
            int64_t waited = 0;
            int digits = 0;
            for (++field; *field >= '0' && *field <= '9' && digits < 18; ++field, ++digits)
                waited = waited * 10 + (*field - '0');
            nanoseconds += waited;
            read = true;
        }
    }
    close(tasks);
    return read ? nanoseconds / 1000 : -1;
}

// Waits for a time of the game's: on a machine that other work keeps busy,
// an orderly end comes later in proportion, and is not cut for it. The time
// the game's threads stood ready while other work had the processors is not
// the game's; nor, by the load average, is a share of the rest (the average
// trails a load that rises, the threads' own count does not). Never past
// latest, however loaded the machine reads: the end has a bound.
void waitGameTime(int64_t microseconds, int64_t latest) {
    constexpr int64_t kStep = 100'000;
    int64_t waited = processorWaitMicroseconds();
    for (double counted = 0; counted < static_cast<double>(microseconds);) {
        const int64_t now = monotonicMicroseconds();
        if (now >= latest) return;
        sleepUntil(std::min(now + kStep, latest));
        const int64_t slept = monotonicMicroseconds() - now;
        const int64_t waitedNow = processorWaitMicroseconds();
        // A thread that ended takes its count along: no less than none.
        const int64_t taken = waited >= 0 && waitedNow >= 0 ? std::max<int64_t>(0, waitedNow - waited) : 0;
        waited = waitedNow;
        counted += std::min(static_cast<double>(slept) / machineSlowness(),
                            static_cast<double>(std::max<int64_t>(0, slept - taken)));
    }
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "SIGTERM";
    }
}

void exitAtOnce(int) {
    _exit(g_forcedExitCode.load());
}

// A write that only goes where it need not wait.
void writeIfReady(int fd, const std::string& text) {
    pollfd ready{fd, POLLOUT, 0};
    if (poll(&ready, 1, 0) != 1 || !(ready.revents & POLLOUT)) return;
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Ends the process with the exit code a shell gives a program the signal
// ended (128 + its number), so that a script tells this end from the orderly
// one (0, everything written); said first where it can be.
[[noreturn]] void endByForce(int signal) {
    g_forcedExitCode.store(128 + signal);
    handleSignal(SIGALRM, exitAtOnce);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    alarm(kLastWordsSeconds);
    const ForcedEndWords words = g_forcedEndWords.load();
    const std::string line = words ? words(signalName(signal)) : std::string();
    if (!line.empty()) {
        writeIfReady(STDERR_FILENO, line + "\n");
        if (const ForcedEndLog log = g_forcedEndLog.load()) log(line);
    }
    _exit(g_forcedExitCode.load());
}

void* watch(void*) {
    while (sem_wait(&g_watchdogWake) != 0) {
    }
    const int64_t latest = g_watchedSince.load() + kForcedEndAtLatestMicroseconds;
    // Woken by a signal: a game that has not begun its end in time hangs.
    if (const int signal = g_forcingSignal.load()) {
        waitGameTime(kForcedEndAfterSignalMicroseconds, latest);
        int state = kPlaying;
        // An orderly end that began in time writes "Game.ini" and the slot
        // values whole: it is cut only once it has had its own time.
        if (g_endState.compare_exchange_strong(state, kForcedEnd)) endByForce(signal);
        waitGameTime(g_orderlyEndBegan.load() + kOrderlyEndMicroseconds - monotonicMicroseconds(), latest);
        state = kOrderlyEnd;
        if (g_endState.compare_exchange_strong(state, kForcedEnd)) endByForce(signal);
    }
    // All is written, and the exit left to the C library (a library's
    // destructor among it) ends within the bound too, with its own code.
    sleepUntil(latest + kLastWordsSeconds * 1'000'000);
    _exit(g_orderlyExitCode.load());
}

// Started once, with every signal blocked, so that the handlers run on the
// threads of the game and the watchdog never holds a signal back.
void startWatchdog() {
    static bool started = false;
    if (started) return;
    started = true;
    if (sem_init(&g_watchdogWake, 0, 0) != 0) return;
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, watch, nullptr) == 0) {
        pthread_detach(thread);
        g_watchdogWaits.store(true);
    }
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

}  // namespace

namespace detail {

void Termination_InstallHandlers() {
    handleSignal(SIGINT, onTerminationSignal);
    handleSignal(SIGTERM, onTerminationSignal);
    // A closed terminal ends the game as SIGTERM does, unless the game was
    // started to outlive it (nohup): ignored now is ignored since the process
    // began.
    if (!Backend_HangupIgnored()) handleSignal(SIGHUP, onTerminationSignal);
    // A write into a pipe nobody reads any more fails with EPIPE instead of
    // ending the game in the middle of a frame.
    handleSignal(SIGPIPE, SIG_IGN);
    Files_SetStopCheck(Backend_TerminationDue);
}

sigset_t Termination_SignalsGivenBack() {
    sigset_t set = terminationSignals();
    if (Backend_HangupIgnored()) sigdelset(&set, SIGHUP);
    sigaddset(&set, SIGPIPE);
    sigaddset(&set, SIGXFSZ);
    return set;
}

void Termination_GiveBackSignals() {
    const sigset_t set = Termination_SignalsGivenBack();
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&set, signal) == 1) handleSignal(signal, SIG_DFL);
}

void Termination_WaitGameTime(int64_t microseconds, int64_t latest) {
    waitGameTime(microseconds, latest);
}

void Termination_ForgetRequest() {
    // The request forgotten here, up to the last moment, stays known to what runs on.
    g_terminationAtStop.store(g_terminationSignal.exchange(false));
    g_terminationDeadline.store(0);
}

}  // namespace detail

bool Backend_HangupIgnored() {
    struct sigaction now;
    return sigaction(SIGHUP, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

bool Backend_TerminationRequested() {
    return g_terminationSignal.load();
}

bool Backend_TerminationDue() {
    return g_terminationSignal.load() && Clock_Microseconds() >= g_terminationDeadline.load();
}

}  // namespace platform

bool Sys_TerminationDue() {
    return platform::Backend_TerminationDue();
}

void Sys_SetTerminationDeadline(int64_t microseconds) {
    platform::g_terminationDeadline.store(microseconds);
}

bool Sys_TerminationRequestedAtEnd() {
    return platform::g_terminationAtStop.load();
}

void Sys_WatchTerminationSignals() {
    platform::startWatchdog();
    platform::detail::Termination_InstallHandlers();
    const sigset_t set = platform::terminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void Sys_FailWritesPastTheFileSizeLimit() {
    platform::handleSignal(SIGXFSZ, SIG_IGN);
}

void Sys_HoldTerminationSignals() {
    using namespace platform;
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    g_holdingThread.store(gettid());
    g_signalsHeld.store(true);
    // Either the caller's next look sees a signal whose handler ran on
    // another thread meanwhile, or that handler saw the signals held.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // A request already made waits again, for a new process to take.
    const int taken = g_lastSignal.load();
    if (g_terminationSignal.load() && taken != 0) pthread_kill(pthread_self(), taken);
}

void Sys_ReleaseTerminationSignals() {
    platform::g_signalsHeld.store(false);
    const sigset_t set = platform::terminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void Sys_BeginPlayerWait() {
    if (platform::g_playerWaits++ == 0) platform::g_playerWaitSince = platform::Clock_Microseconds();
}

void Sys_EndPlayerWait() {
    using namespace platform;
    if (g_playerWaits == 0 || --g_playerWaits > 0) return;
    // Before the first frame's deadline and during the end nothing is
    // postponed: a signal then is due at once, or never.
    const int64_t deadline = g_terminationDeadline.load();
    if (deadline <= 0 || deadline == INT64_MAX) return;
    const int64_t held = std::max<int64_t>(0, Clock_Microseconds() - g_playerWaitSince);
    g_terminationDeadline.store(held >= INT64_MAX - 1 - deadline ? INT64_MAX - 1 : deadline + held);
}

void Sys_SetForcedEndWords(ForcedEndWords words) {
    platform::g_forcedEndWords.store(words);
}

void Sys_SetForcedEndLog(ForcedEndLog log) {
    platform::g_forcedEndLog.store(log);
}

void Sys_BeginOrderlyEnd() {
    using namespace platform;
    g_terminationDeadline.store(INT64_MAX);
    // Stamped before the state moves, as the watchdog reads it once it sees
    // the orderly end; a second call (the exit after the shutdown) keeps the first.
    if (g_endState.load() == kPlaying) g_orderlyEndBegan.store(monotonicMicroseconds());
    int state = kPlaying;
    if (g_endState.compare_exchange_strong(state, kOrderlyEnd) || state != kForcedEnd) return;
    for (;;)
        pause();
}

void Sys_FinishOrderlyEnd(int exitCode) {
    using namespace platform;
    g_orderlyExitCode.store(exitCode);
    int state = kOrderlyEnd;
    if (g_endState.compare_exchange_strong(state, kExiting)) {
        // Without a signal the exit starts the watchdog's count: an exit
        // that hangs is ended all the same.
        if (g_watchdogWaits.load() && !g_watchdogWoken.exchange(true)) {
            g_watchedSince.store(monotonicMicroseconds());
            sem_post(&g_watchdogWake);
        }
        return;
    }
    if (state != kForcedEnd) return;
    for (;;)
        pause();
}

void Sys_ExitProcess(int exitCode) {
    Sys_BeginOrderlyEnd();
    Sys_FinishOrderlyEnd(exitCode);
    std::exit(exitCode);
}
