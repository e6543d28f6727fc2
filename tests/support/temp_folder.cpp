/*
 * Makes a fresh folder under the system's temporary folder for each TempFolder, reads, writes and
 * checks files by paths relative to it, and removes the whole tree when the object is destroyed.
 * Write is the base of the other writes: the byte-vector form converts to a string, and
 * WriteSparse writes its head through it and then grows the file. The free functions list
 * everything beneath a folder, sorted, and pick out the names ending in ".tmp".
 */
#include "support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // mkdtemp replaces the six trailing X's in place with a unique name and makes the folder, so
    // the pattern must end in exactly those characters.
    std::string pattern = (fs::temp_directory_path() / "engine-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    // The trailing "/" lets operator/ join a relative path by plain concatenation.
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempFolder::Write(const std::string& relative, const std::string& bytes) const {
    fs::path full = fs::path(path_) / relative;
    fs::create_directories(full.parent_path());
    // A new file in place of the old one: ext4 writes a file that was cut to nothing and written
    // again through to the disk when it is closed, and tests that rewrite one file thousands of
    // times would spend their time waiting for it.
    std::error_code ec;
    fs::remove(full, ec);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

std::string TempFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    return Write(relative, std::string(bytes.begin(), bytes.end()));
}

std::string TempFolder::WriteSparse(const std::string& relative, const std::vector<uint8_t>& head,
                                    int64_t size) const {
    const std::string full = Write(relative, head);
    // Write's stream is closed when it returns, so the resize sees the whole head; growing fills
    // with zeros, and a size below the head's length cuts the file instead.
    fs::resize_file(full, static_cast<std::uintmax_t>(size));
    return full;
}

std::string TempFolder::Read(const std::string& relative) const {
    // A missing file gives an empty string, since the failed stream makes the first iterator equal
    // the end.
    std::ifstream in(fs::path(path_) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFolder::Exists(const std::string& relative) const {
    std::error_code ec;
    // With the error_code form, a path that cannot be checked counts as absent instead of
    // throwing.
    return fs::exists(fs::path(path_) / relative, ec);
}

std::vector<std::string> NamesBeneath(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TemporariesBeneath(const TempFolder& folder) {
    std::vector<std::string> left;
    for (const std::string& name : NamesBeneath(folder.Path()))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) left.push_back(name);
    return left;
}
