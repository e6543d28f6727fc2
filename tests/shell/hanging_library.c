// Preloaded into Game (LD_PRELOAD) by the tests of the forced end, it makes
// one library call never return, as a hostile glyph makes FreeType's glyph
// load or a dead disk makes a sync: HANG_IN names the call.
//   HANG_IN=FT_Load_Glyph    every glyph load
//   HANG_IN=fsync:TEXT       the sync of a file whose path holds TEXT
//   HANG_IN=write:TEXT       the main thread's second write to a file whose
//                            path holds TEXT
//   HANG_IN=exit             this library's destructor, as the process exits
//                            (it says "exit hangs" on standard error first)
// Any other call, and every call without HANG_IN, does what it always does.
// EXEC_FAILS=1 makes every execv fail, as a start of a program is refused
// (a folder mounted noexec, a full process table).
// LOAD_SAID=N makes the machine's load averages read N (sysinfo), as on a
// machine that other work keeps busy.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <unistd.h>

static void neverReturn(void) {
    // A signal handler that runs on this thread ends the pause, not the call.
    for (;;)
        pause();
}

static int hangsIn(const char* call) {
    const char* named = getenv("HANG_IN");
    const size_t length = strlen(call);
    return named && strncmp(named, call, length) == 0 && (named[length] == '\0' || named[length] == ':');
}

int FT_Load_Glyph(void* face, unsigned int glyph, int flags) {
    if (hangsIn("FT_Load_Glyph")) neverReturn();
    int (*real)(void*, unsigned int, int) = (int (*)(void*, unsigned int, int))dlsym(RTLD_NEXT, "FT_Load_Glyph");
    return real ? real(face, glyph, flags) : 1;
}

// Whether HANG_IN names the call with a text, and the file open as fd has a
// path that holds it.
static int hangsInFile(const char* call, int fd) {
    const char* named = getenv("HANG_IN");
    if (!hangsIn(call) || named[strlen(call)] != ':') return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    return strstr(path, named + strlen(call) + 1) != NULL;
}

int fsync(int fd) {
    if (hangsInFile("fsync", fd)) neverReturn();
    return (int)syscall(SYS_fsync, fd);
}

ssize_t write(int fd, const void* data, size_t size) {
    // Counted on the main thread only, which alone counts it.
    static int written = 0;
    if (syscall(SYS_gettid) == getpid() && hangsInFile("write", fd) && ++written == 2) neverReturn();
    return syscall(SYS_write, fd, data, size);
}

int sysinfo(struct sysinfo* info) {
    const int result = (int)syscall(SYS_sysinfo, info);
    const char* said = getenv("LOAD_SAID");
    if (result == 0 && said) {
        const unsigned long load = strtoul(said, NULL, 10) << SI_LOAD_SHIFT;
        info->loads[0] = info->loads[1] = info->loads[2] = load;
    }
    return result;
}

int execv(const char* path, char* const argv[]) {
    const char* fails = getenv("EXEC_FAILS");
    if (fails && strcmp(fails, "1") == 0) {
        errno = EACCES;
        return -1;
    }
    int (*real)(const char*, char* const[]) = (int (*)(const char*, char* const[]))dlsym(RTLD_NEXT, "execv");
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(path, argv);
}

__attribute__((destructor)) static void atExit(void) {
    if (!hangsIn("exit")) return;
    static const char said[] = "exit hangs\n";
    syscall(SYS_write, 2, said, sizeof said - 1);
    neverReturn();
}
