/*
 * Mounts the game's data archives. MountArchives picks them: in mode 0 one archive replacing the
 * whole data folder or one per basic-data folder, in mode 1 that root archive or every file with
 * the extension in the data folder. MountArchive either reads an archive into memory through
 * LoadArchiveImage with the key string and variant (load mode 2) or opens it from disk. Mounted
 * paths go into MountedArchiveNames so that a path is mounted once. UnmountArchives closes the
 * archives by name and by memory image, while mode -1 only empties the lists.
 */
#include "shell/archive_mount.h"

#include <algorithm>
#include <new>

#include "base/paths.h"
#include "base/string_utils.h"
#include "data/archive/archive_file_table.h"
#include "data/archive/archive_variant.h"
#include "data/game_data_search.h"
#include "platform/files/fil.h"
#include "platform/system/system_services.h"
#include "platform/window/win.h"

namespace {

bool exists(const std::string& path) {
    bool found = false;
    Fil_ResolvePlainPath(path, &found);
    return found;
}

// X + D with each slash replaced by the extension: the archive that replaces
// the whole data folder.
std::string rootArchive(const std::string& extension) {
    // With data folder "Data/" and extension ".arc" this gives "Data.arc" beside the executable.
    return ExeFolder() + ReplaceAll(DataFolderName, "/", extension);
}

}  // namespace

int MountArchive(int variantNumber, const std::string& keyString, const std::string& path) {
    // Large archives take a while: the window stays responsive.
    Win_ProcessMessage();
    // A path already mounted counts as success without being opened again.
    if (std::find(MountedArchiveNames.begin(), MountedArchiveNames.end(), path) != MountedArchiveNames.end())
        return 1;
    // A probe result of -2 also counts as success, with nothing mounted.
    if (ProbeArchive(path) == -2) return 1;
    int64_t available = Mem_AvailablePhysical();
    // A negative or very large reading is capped at kMountMemoryCountedAtMost, so the size check
    // below compares with a bounded figure.
    if (available < 0 || available > kMountMemoryCountedAtMost) available = kMountMemoryCountedAtMost;
    const int64_t size = Fil_GetSizeByPath(path.c_str());

    if (ArchiveLoadMode == 2) {
        if (size <= 0) return 0;
        std::vector<uint8_t> buffer;
        // A failed allocation returns failure instead of throwing out of the mount.
        try {
            buffer.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            return 0;
        }
        uint8_t* image = LoadArchiveImage(path, buffer.data(), size, keyString, variantNumber);
        if (!image) return 0;
        MountedArchiveNames.push_back(path);
        ArchiveImages.push_back(image);
        // The buffer is kept in ArchiveImageBuffers beside its image until mode -1 clears the
        // lists.
        ArchiveImageBuffers.push_back(std::move(buffer));
        OpenArchiveFromMemory(image, static_cast<uint64_t>(size), path);
        ScrambleArchiveHeader(image, 1);
        return 1;
    }
    // From disk, an archive must be non-empty and smaller than both the counted memory and
    // kMountSizeCeiling.
    if (size <= 0 || size >= available || size >= kMountSizeCeiling) return 0;
    if (OpenArchiveFile(path) < 0) return 0;
    MountedArchiveNames.push_back(path);
    return 1;
}

int MountArchives(int mode, int variantNumber, const std::string& keyString, const std::string& extension) {
    int result = 1;
    if (mode == -1) {
        MountedArchiveNames.clear();
        ArchiveImages.clear();
        ArchiveImageBuffers.clear();
        return 1;
    }
    const std::string root = rootArchive(extension);
    if (mode == 0) {
        if (exists(root)) {
            result = MountArchive(variantNumber, keyString, root);
        } else {
            std::vector<std::string> folders = BasicDataFolders;
            // Without a folder list, the one basic-data folder name is used.
            if (folders.empty()) folders.push_back(BasicDataFolderName);
            for (const std::string& folder : folders) {
                std::string path = ExeFolder() + DataFolderName + ReplaceAll(folder, "/", extension);
                // Only the result of the last archive tried is returned.
                if (exists(path)) result = MountArchive(variantNumber, keyString, path);
            }
        }
    } else if (mode == 1) {
        if (exists(root)) {
            result = MountArchive(variantNumber, keyString, root);
            // A failed mount is tried once more before its result stands.
            if (result == 0) result = MountArchive(variantNumber, keyString, root);
        } else {
            // The search runs in the data folder; every mode but -1 sets the current directory
            // back to the game folder afterwards.
            Fil_SetCurrentDir(DataPath.c_str());
            FileFindEntry entry;
            FileFindHandle find = Fil_StreamFindFirstOfEveryName(("*" + extension).c_str(), &entry);
            // When the search finds nothing, more starts at -1 and the loop body never runs.
            for (int more = find == -1 ? -1 : 0; more == 0; more = Fil_StreamFindNext(find, &entry)) {
                if (entry.isDirectory) continue;
                const std::string path = DataPath + entry.name;
                result = MountArchive(variantNumber, keyString, path);
                if (result == 0) result = MountArchive(variantNumber, keyString, path);
            }
            if (find != -1) Fil_StreamFindClose(find);
        }
    }
    Fil_SetCurrentDir(GameFolder.c_str());
    return result;
}

void UnmountArchives() {
    for (const std::string& name : MountedArchiveNames)
        CloseArchiveByName(name);
    for (uint8_t* image : ArchiveImages)
        CloseArchiveByImage(image);
}
