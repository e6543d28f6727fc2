// A fresh folder under the system's temporary folder, removed at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing "/".
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + relative; }

    // Writes a file (making its folders); returns its full path.
    std::string Write(const std::string& relative, const std::string& bytes) const;
    std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    // The head, then zeros up to the size as a hole: a large file that takes
    // no disk. Returns its full path.
    std::string WriteSparse(const std::string& relative, const std::vector<uint8_t>& head,
                            int64_t size) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

  private:
    std::string path_;
};

// The paths of every file and folder beneath a folder, relative to it, as
// they stand on disk, sorted.
std::vector<std::string> NamesBeneath(const std::string& folder);
// Those of them that name the temporary files writes leave (".tmp").
std::vector<std::string> TemporariesBeneath(const TempFolder& folder);
