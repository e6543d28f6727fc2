// Mounting: the archives that hold the game data are registered with the
// archive reader ahead of time and loaded whole into memory, within a size
// ceiling and the free memory, so later reads need no disk access. Archives
// of the protected variant are always preloaded. Shutdown closes what was
// mounted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// UTF-8 paths of the mounted archives, in mounting order.
extern std::vector<std::string> MountedArchiveNames;
// The preloaded images and the buffers that hold them, in the same order.
// The buffers are released only after the platform has ended.
extern std::vector<uint8_t*> ArchiveImages;
extern std::vector<std::vector<uint8_t>> ArchiveImageBuffers;
// 2 when the archives are of the protected variant (preloaded), else 0.
extern int32_t ArchiveLoadMode;

constexpr int64_t kMountSizeCeiling = 134217728;           // 128 MiB
constexpr int64_t kMountMemoryCountedAtMost = 3145728000;  // 3000 MiB

// Modes: -1 forget the lists, 0 the basic-data archives, 1 every archive of
// the data folder. Every mode but -1 leaves the current directory at
// GameFolder. The extension comes with its dot.
int MountArchives(int mode, int variantNumber, const std::string& keyString, const std::string& extension);
// 1 when the archive is mounted or needs no mounting, 0 when it was not mounted.
int MountArchive(int variantNumber, const std::string& keyString, const std::string& path);
// Closes the mounted archives: by name, then by image.
void UnmountArchives();
