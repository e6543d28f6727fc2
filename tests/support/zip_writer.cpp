/*
 * Builds uncompressed zip archives in memory the way several archivers lay them out, and runs
 * installed unpackers on them. Each public writer hands writeZip a function that turns a UTF-8
 * name into its stored bytes, plus the "made by" field and the general-purpose flags; writeZip
 * adds a folder entry before the first file under each folder, then writes local headers with the
 * data, the central directory and the end record. FormedPath predicts the path an unpacker leaves
 * on disk. Unzip, RunUnpacker and UnzipWithPython all start their program through runIn, which
 * forks, enters the target folder and waits for the exit code.
 */
#include "support/zip_writer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>

#include "platform/files/disk_names.h"
#include "platform/text/code_page_text.h"
#include "support/byte_writer.h"

namespace {

// The table-driven reflected CRC-32 that zip headers carry: the table is built once on first call,
// and the running value starts and ends inverted, so an empty input gives 0.
uint32_t crc32(const std::vector<uint8_t>& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Each byte indexes the table with the low byte of the running value XOR the input byte, and
    // the rest of the value shifts down by eight bits.
    uint32_t c = 0xFFFFFFFFu;
    for (const uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// One archive entry; a folder entry has an empty body and a name ending in "/".
struct Entry {
    std::string name;  // in the code page
    std::vector<uint8_t> bytes;
    bool folder = false;
};

// The made-by field packs the host system in the high byte and the version times ten in the low
// byte, so 3 << 8 | 30 means Unix, 3.0.
constexpr uint16_t kMadeOnFat = 20;            // version 2.0, host system 0 (MS-DOS, FAT)
constexpr uint16_t kMadeOnUnix = 3 << 8 | 30;  // version 3.0, host system 3 (Unix)
constexpr uint16_t kNeeded = 20;
constexpr uint16_t kUtf8Flag = 1 << 11;
// DOS time and date fields, fixed for every entry, so the same files always give byte-identical
// archives.
constexpr uint16_t kTime = 12 << 11;                         // 12:00:00
constexpr uint16_t kDate = (2024 - 1980) << 9 | 1 << 5 | 1;  // 1 January 2024
constexpr uint32_t kFolderAttribute = 0x10;
constexpr uint32_t kArchiveAttribute = 0x20;

// The fields the local and the central header of an entry share, from the
// version needed to the length of the extra field.
void headerFields(ByteWriter& out, const Entry& e, uint16_t flags) {
    // Entries are stored without compression, so the compressed and uncompressed sizes written
    // below are the same number.
    const auto size = static_cast<int32_t>(e.bytes.size());
    out.Int16(kNeeded);
    out.Int16(flags);
    out.Int16(0);  // stored
    out.Int16(kTime);
    out.Int16(kDate);
    out.Int32(static_cast<int32_t>(crc32(e.bytes)));
    out.Int32(size);
    out.Int32(size);
    out.Int16(static_cast<uint16_t>(e.name.size()));
    out.Int16(0);  // no extra field
}

// The archive of the files, each name given in the bytes it is stored as.
std::vector<uint8_t> writeZip(const std::vector<GameFile>& files,
                              const std::function<std::string(const std::string&)>& stored, uint16_t madeBy,
                              uint16_t flags) {
    // The set holds each folder prefix already given an entry, so "a/b/x" and "a/b/y" yield "a/"
    // and "a/b/" once, each before the first file beneath it.
    std::vector<Entry> entries;
    std::set<std::string> folders;
    for (const GameFile& file : files) {
        const std::string name = stored(file.name);
        // Every "/" in the stored name ends a folder prefix: "a/b/x" yields "a/" and then "a/b/".
        for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
            // A "/" inside a character of the code page separates nothing;
            // the code pages a Windows archiver writes hold none there.
            const std::string folder = name.substr(0, slash + 1);
            if (folders.insert(folder).second) entries.push_back({folder, {}, true});
        }
        entries.push_back({name, file.bytes, false});
    }
    ByteWriter zip;
    ByteWriter central;
    // Each entry's local header offset is recorded before it is written, because its
    // central-directory record must point back to it.
    for (const Entry& e : entries) {
        const uint32_t offset = static_cast<uint32_t>(zip.Size());
        zip.Int32(static_cast<int32_t>(0x04034b50));
        headerFields(zip, e, flags);
        zip.Bytes(e.name);
        zip.Bytes(e.bytes);

        central.Int32(static_cast<int32_t>(0x02014b50));
        central.Int16(madeBy);
        headerFields(central, e, flags);
        central.Int16(0);  // comment
        central.Int16(0);  // disk
        central.Int16(0);  // internal attributes
        central.Int32(static_cast<int32_t>(e.folder ? kFolderAttribute : kArchiveAttribute));
        central.Int32(static_cast<int32_t>(offset));
        central.Bytes(e.name);
    }
    // The central directory follows the last entry's data, and the end record gives its size and
    // its start offset.
    const uint32_t centralOffset = static_cast<uint32_t>(zip.Size());
    zip.Bytes(central.Data());
    zip.Int32(static_cast<int32_t>(0x06054b50));
    // These are the disk numbers; the archive is always a single disk.
    zip.Int16(0);
    zip.Int16(0);
    zip.Int16(static_cast<uint16_t>(entries.size()));
    zip.Int16(static_cast<uint16_t>(entries.size()));
    zip.Int32(static_cast<uint32_t>(central.Size()));
    zip.Int32(static_cast<int32_t>(centralOffset));
    zip.Int16(0);
    return zip.Data();
}

}  // namespace

// A name with no form in the code page makes the conversion fail, and the writer throws rather
// than store it in some other encoding.
std::vector<uint8_t> WriteWindowsZip(const std::vector<GameFile>& files, int codePage) {
    return writeZip(
        files,
        [codePage](const std::string& name) {
            std::string stored;
            if (!Utf8ToCodePageStrictly(name, codePage, &stored))
                throw std::runtime_error("no name of the code page: " + name);
            return stored;
        },
        kMadeOnFat, 0);
}

std::vector<uint8_t> WriteUtf8Zip(const std::vector<GameFile>& files, Utf8Zip kind) {
    // Only the flagged kind sets the UTF-8 bit and the FAT made-by field; the unflagged kind
    // stores the same bytes, marked as made on Unix.
    const bool flagged = kind == Utf8Zip::FlaggedOnFat;
    return writeZip(
        files, [](const std::string& name) { return name; }, flagged ? kMadeOnFat : kMadeOnUnix,
        flagged ? kUtf8Flag : 0);
}

std::vector<uint8_t> WriteMacZip(const std::vector<GameFile>& files) {
    constexpr uint16_t kMadeOnMac = 3 << 8 | 21;  // version 2.1, host system 3 (Unix)
    // An AppleDouble file's header: its magic number and version.
    const std::vector<uint8_t> appleDouble = {0x00, 0x05, 0x16, 0x07, 0x00, 0x02, 0x00, 0x00};
    // The original files come first and each AppleDouble companion is appended after all of them.
    // For example, "a/b.txt" gains "__MACOSX/a/._b.txt", and a top-level "c.txt" gains
    // "__MACOSX/._c.txt"; writeZip then adds the "__MACOSX/" folder entries.
    std::vector<GameFile> all = files;
    for (const GameFile& file : files) {
        const size_t slash = file.name.rfind('/');
        const size_t name = slash == std::string::npos ? 0 : slash + 1;
        all.push_back({"__MACOSX/" + file.name.substr(0, name) + "._" + file.name.substr(name), appleDouble});
    }
    return writeZip(
        all, [](const std::string& name) { return name; }, kMadeOnMac, 0);
}

std::string FormedPath(const std::string& path, GameNameForm form, int codePage) {
    std::string out;
    // The loop bound includes path.size(), so a trailing "/" still yields an empty last name. For
    // "a/b", "a" is formed and "/" appended, then start = 2 and slash = 3, so "b" is formed with
    // no separator after it.
    for (size_t start = 0; start <= path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, slash - start);
        FormedName formed;
        // A name that FormedNameOf cannot form is kept as it was given.
        out += FormedNameOf(form, name, codePage, &formed) ? formed.bytes : name;
        if (slash < path.size()) out += '/';
        start = slash + 1;
    }
    return out;
}

std::string UnzippedPath(const std::string& path, int codePage) {
    return FormedPath(path, GameNameForm::Unzipped, codePage);
}

namespace {

// Runs a program in a folder with a UTF-8 locale and what else the setup
// does; its exit code, or -1 when it could not run.
int runIn(const std::string& folder, const std::vector<std::string>& arguments,
          const std::function<void()>& setUp) {
    // Everything up to execv runs only in the child, so the chdir, the locale and setUp's changes
    // never touch the test process.
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // 127 reports a failed chdir or exec, and it cannot be told apart from a program that
        // itself exits with 127.
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        setUp();
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // waitpid is retried when a signal interrupts it; a child ended by a signal rather than by
    // exit also gives -1.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string UnzipProgram() {
    for (const char* candidate : {"/usr/bin/unzip", "/bin/unzip"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return {};
}

int Unzip(const std::string& archive, const std::string& folder) {
    const std::string program = UnzipProgram();
    if (program.empty()) return -1;
    // The program's standard output goes to /dev/null. UNZIP and UNZIPOPT are where unzip reads
    // default options, so clearing them leaves only the command line.
    return runIn(folder, {program, archive}, [] {
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
        ::unsetenv("UNZIP");
        ::unsetenv("UNZIPOPT");
    });
}

std::string InstalledProgram(const std::string& name) {
    for (const std::string folder : {"/usr/bin/", "/bin/"})
        if (::access((folder + name).c_str(), X_OK) == 0) return folder + name;
    return {};
}

// The command must not be empty: its first word is replaced by the full path that InstalledProgram
// finds.
int RunUnpacker(const std::vector<std::string>& command, const std::string& archive, const std::string& folder) {
    std::vector<std::string> arguments = command;
    arguments[0] = InstalledProgram(command[0]);
    if (arguments[0].empty()) return -1;
    arguments.push_back(archive);
    return runIn(folder, arguments, [] {
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
        ::unsetenv("UNZIP");
        ::unsetenv("UNZIPOPT");
    });
}

std::string PythonProgram() {
    const char* path = std::getenv("PATH");
    // PATH is split on ':'. An empty element (end == at), as in "/a::/b", is skipped rather than
    // read as the current folder, and an unset PATH gives empty.
    for (size_t at = 0; path && at <= std::strlen(path);) {
        const std::string all(path);
        const size_t end = std::min(all.find(':', at), all.size());
        const std::string candidate = all.substr(at, end - at) + "/python3";
        if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return {};
}

// The archive and the folder reach the script as sys.argv[1] and sys.argv[2]; a Python exception
// ends the interpreter with a nonzero code.
int UnzipWithPython(const std::string& archive, const std::string& folder) {
    const std::string program = PythonProgram();
    if (program.empty()) return -1;
    return runIn(folder,
                 {program, "-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])",
                  archive, folder},
                 [] {});
}
