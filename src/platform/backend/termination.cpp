#include "platform/backend/termination.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
    errno = savedErrno;
}

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

namespace detail {

void Termination_InstallHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal ends the game as SIGTERM does, writing what it must,
    // unless the game was started to outlive it (nohup). The engine never
    // ignores SIGHUP itself: ignored now is ignored since the process began.
    if (!Backend_HangupIgnored()) sigaction(SIGHUP, &action, nullptr);
    // A write into a pipe that nobody reads any more (standard error into a
    // "| tee" that the closed terminal ended) fails with EPIPE instead of
    // ending the game in the middle of a frame. The programs the engine starts
    // get the signal back.
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    Files_SetStopCheck(Backend_TerminationDue);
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
    platform::detail::Termination_InstallHandlers();
    const sigset_t set = platform::terminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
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
