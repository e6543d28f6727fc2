// The end of the game on SIGINT, SIGTERM or SIGHUP: the request, the frame's
// deadline and the player's waits, the hold across a start of Game by itself,
// and the forced end; the one state every way out of the process passes, and
// the signals the process handles or ignores, which the programs it starts
// get back. How they fit: DESIGN.md, "The end of the game".
// system/sys.h hands the Sys_ calls to the levels above.
#pragma once

#include <signal.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace platform {

// Set by the handler of SIGINT, SIGTERM and SIGHUP, cleared when the platform ends.
extern std::atomic<bool> g_terminationSignal;

// SIGINT, SIGTERM or SIGHUP came: the game is to end, whatever waits. SIGHUP
// counts only where it was not ignored when the process started (nohup).
bool Backend_TerminationRequested();
// SIGHUP is ignored: the game was started so that it outlives its terminal.
bool Backend_HangupIgnored();
// The request came and the clock (Clock_Microseconds) has reached the
// deadline last set: the work still running gives up. Until the first
// deadline, and again after the stop, the request is due at once.
bool Backend_TerminationDue();

namespace detail {

// The handlers, set again as the back end starts and before a box, as SDL's
// start sets handlers of its own; the files part is handed the due time.
void Termination_InstallHandlers();
// As the back end stops: a new start (tests make many) hears the next signal
// afresh, while Sys_TerminationRequestedAtEnd keeps what was forgotten.
void Termination_ForgetRequest();
// The signals this process handles or ignores (SIGINT, SIGTERM, SIGHUP,
// SIGPIPE, SIGXFSZ), which a program it starts gets back as the system gives
// them; SIGHUP is left out where the game was started to ignore it (nohup).
sigset_t Termination_SignalsGivenBack();
// Between a fork and its exec (async-signal-safe): those signals back to
// their default.
void Termination_GiveBackSignals();

// The watchdog's wait: microseconds of the game's time, which the time the
// process's threads waited for a processor does not count, nor a share of
// the rest by the load average; never past latest (the monotonic clock, in
// microseconds). Blocks the calling thread.
void Termination_WaitGameTime(int64_t microseconds, int64_t latest);

}  // namespace detail

}  // namespace platform

// SIGINT, SIGTERM or SIGHUP came (also while a message box waited before the
// start): the game is to end. Inline, as the interpreter looks at it after every
// command a script runs.
inline bool Sys_TerminationRequested() {
    return platform::g_terminationSignal.load(std::memory_order_relaxed);
}
// The request came and the deadline last set (Sys_GetMicroseconds) has passed:
// the frame's scripts stop, and long loads and writes give up unreported, a
// write keeping the old file. Before the first deadline the request is due at
// once.
bool Sys_TerminationDue();
void Sys_SetTerminationDeadline(int64_t microseconds);
// Whether a termination signal had come when Sys_End last ended the platform,
// which forgets the request so that a new start hears the next signal afresh.
bool Sys_TerminationRequestedAtEnd();
// The time the player holds a wait open (a report, a box, a test-play list, the
// notice of a screenshot) is not the frame's own: the deadline moves on by it
// as the outermost wait ends. Main thread only.
void Sys_BeginPlayerWait();
void Sys_EndPlayerWait();
// Sys_BeginPlayerWait and Sys_EndPlayerWait around a scope.
struct PlayerWaitScope {
    PlayerWaitScope() { Sys_BeginPlayerWait(); }
    ~PlayerWaitScope() { Sys_EndPlayerWait(); }
    PlayerWaitScope(const PlayerWaitScope&) = delete;
    PlayerWaitScope& operator=(const PlayerWaitScope&) = delete;
};
// Called first thing at the process's entry, before anything is written: the
// termination signals set the request from then on (SIGHUP unless ignored), one
// a start by itself held back comes now, and SIGPIPE is ignored. It also starts
// the watchdog of the forced end, bounded by the constants below; processes
// that never call it (the tests) have none.
void Sys_WatchTerminationSignals();
// A write past the file-size limit (RLIMIT_FSIZE, as "ulimit -f" sets) fails
// as on a full disk instead of ending the process by SIGXFSZ. Called at the
// process's entry.
void Sys_FailWritesPastTheFileSizeLimit();
// Around a start of the process by itself: from the last look at the request to
// the exec, the termination signals wait on the calling thread, and the new
// process takes them at its entry. Released once the start failed, or when the
// caller ends instead.
void Sys_HoldTerminationSignals();
void Sys_ReleaseTerminationSignals();

// A game that has not begun its orderly end this long after the first signal is
// caught in a call that never returns, and is ended by force. Past the frame's
// grace (2 s); the time the game's threads waited for a processor other work
// held is not counted, and a machine loaded past its processors counts slower.
constexpr int64_t kForcedEndAfterSignalMicroseconds = 5'000'000;
// An orderly end that began in time has this long of its own to finish.
constexpr int64_t kOrderlyEndMicroseconds = 5'000'000;
// However loaded the machine reads, the process has ended this long after
// the first signal, by force where its end has not finished, or, where no
// signal came first, this long after its exit began.
constexpr int64_t kEndedAtLatestMicroseconds = 30'000'000;
// What the forced end says, in the language in force, for the signal named
// ("SIGTERM"): one line. Called on the watchdog's thread, so it reads nothing
// the game's thread changes but atomics.
using ForcedEndWords = std::string (*)(const char* signal);
void Sys_SetForcedEndWords(ForcedEndWords words);
// Appends that line to the game's error log: handed down once the game's
// folder is open. Called on the watchdog's thread too.
using ForcedEndLog = void (*)(const std::string& line);
void Sys_SetForcedEndLog(ForcedEndLog log);
// The orderly end begins: from here what it writes is written whole (no
// deadline falls), and a forced end waits for it within
// kOrderlyEndMicroseconds. Where a forced end has begun already, this waits for
// the process to end.
void Sys_BeginOrderlyEnd();
// The orderly end has written all it writes and the platform has ended: the
// process's exit with exitCode is left to the C library, which the watchdog
// cuts only at kEndedAtLatestMicroseconds, with the same code, signal or not.
void Sys_FinishOrderlyEnd(int exitCode);
// Every way out of the process: the shutdown's last step, and the stops that
// end it at once (before the game folder opens, a damaged data file, a
// missing database, a restart that failed). It passes the end's one state
// (Sys_BeginOrderlyEnd, Sys_FinishOrderlyEnd, each a step nothing undoes),
// so that an exit whose destructors hang is never taken for a game that
// hangs after a signal, and is ended without one, with its own code.
[[noreturn]] void Sys_ExitProcess(int exitCode);
