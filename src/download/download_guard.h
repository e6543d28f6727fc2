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

// A name taken from a URL that may become a file beside the game: not empty,
// no separators, no "..", no ":" (drive letters and stream names), no control
// bytes or characters that file names cannot hold, at most
// kMaxDownloadFileNameBytes long, and not a name made only of dots and blanks.
bool IsSafeDownloadFileName(const std::string& name);

// Whether a download may write to this absolute path (in the normal form of
// written names): what every writer may write (never the engine's executable
// or its settings file, never a program by its name: IsEngineOrProgramFile),
// and beyond that never over a link or a folder.
bool IsWritableDownloadTarget(const std::string& path);
