// Preloaded into Game (LD_PRELOAD) by the tests of the forced end, it makes
// one library call never return, as a hostile glyph makes FreeType's glyph
// load or a dead disk makes a sync: HANG_IN names the call.
//   HANG_IN=FT_Load_Glyph    every glyph load
//   HANG_IN=fsync:TEXT       the sync of a file whose path holds TEXT
// Any other call, and every call without HANG_IN, does what it always does.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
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

int fsync(int fd) {
    const char* named = getenv("HANG_IN");
    if (hangsIn("fsync") && named[strlen("fsync")] == ':') {
        char link[64], path[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, path, sizeof path - 1);
        if (n > 0) {
            path[n] = '\0';
            if (strstr(path, named + strlen("fsync:"))) neverReturn();
        }
    }
    return (int)syscall(SYS_fsync, fd);
}
