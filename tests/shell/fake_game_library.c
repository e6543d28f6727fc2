// Stands in for a library in a test's game folder. When the dynamic loader
// takes it from there, its constructor writes the name it was loaded by into
// "loaded_from_game_folder.txt" beside it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

__attribute__((constructor)) static void markLoaded(void) {
    Dl_info info;
    if (!dladdr((void*)&markLoaded, &info) || !info.dli_fname) return;
    const char* name = info.dli_fname;
    const char* slash = strrchr(name, '/');
    const size_t folder = slash ? (size_t)(slash - name + 1) : 0;
    static const char kMark[] = "loaded_from_game_folder.txt";
    char path[4096];
    if (folder + sizeof kMark > sizeof path) return;
    memcpy(path, name, folder);
    memcpy(path + folder, kMark, sizeof kMark);
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    const size_t length = strlen(name);
    if (write(fd, name, length) == (ssize_t)length) (void)!write(fd, "\n", 1);
    close(fd);
}
