// The checks that keep what a script downloads inside the game folder and away
// from the engine's own files, the refused hosts, and the URL as reports show it.
#pragma once

#include <cstddef>
#include <string>

// Longest file name taken from a URL: the temporary name adds "_tmp" and a
// number and must still fit the file system's limit of 255 bytes.
constexpr size_t kMaxDownloadFileNameBytes = 200;

// The URL without what may be private in it: the query, the fragment and a
// user name with its password. Error reports and logs show this form.
std::string UrlForLog(const std::string& url);

// True when the URL's host is a host of the engine's settings
// ("download.refused_hosts", names split by commas or blanks) or lies under
// one. Letter case does not matter.
bool IsRefusedDownloadHost(const std::string& url);

// A name taken from a URL that may name a file in the folder a download
// writes into: not empty, no separators, no ":" (drive letters and stream
// names), and not a name made only of dots and blanks (".." would climb).
// "%" and ".." inside a name are text like any other.
bool IsSafeDownloadFileName(const std::string& name);

// Whether a file can be made by a name taken from a URL, as where games are
// made: no control bytes nor characters that names cannot hold there
// (* ? " < > |, and "\", which would name a folder beside the game's), and at
// most kMaxDownloadFileNameBytes long. The download of any other fails as
// its temporary file cannot be made.
bool IsMakeableDownloadFileName(const std::string& name);

// Whether a download may write to this absolute path (in the normal form of
// written names): what every writer may write (never the engine's executable
// or its settings file, never a program by its name: IsEngineOrProgramFile),
// and beyond that never over a link, a folder, or a file this user may not
// write (GameFiles_MayReplace).
bool IsWritableDownloadTarget(const std::string& path);
