/*
 * Decides whether a script's download may go ahead: whether its URL's host is refused, whether a
 * name taken from the URL may and can name a file, and whether the final path may be written. The
 * refused list is reread from the engine's settings on every check and normalised like a URL's
 * host (lower case, trailing dots dropped), so both sides compare in one form. The host comes from
 * libcurl's parser when the library is present, otherwise from a plain scan of the text. UrlForLog
 * strips the private parts before a URL reaches a report.
 */
#include "download/download_guard.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "base/engine_files.h"
#include "base/string_utils.h"
#include "data/key_material.h"
#include "platform/files/game_files.h"
#include "platform/libraries/curl_library.h"

namespace {

// Commas, blanks and tabs all split names, and the empty pieces between repeated separators are
// skipped: "a.com, ,b.org." gives "a.com" and "b.org".
std::vector<std::string> refusedHosts() {
    std::vector<std::string> hosts;
    const std::string list = KeyMaterial_Get("download.refused_hosts").value_or("");
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find_first_of(", \t", start);
        if (end == std::string::npos) end = list.size();
        std::string host = LowerAscii(list.substr(start, end - start));
        // A trailing dot is dropped so that "b.org." and "b.org" compare equal.
        while (!host.empty() && host.back() == '.')
            host.pop_back();
        if (!host.empty()) hosts.push_back(std::move(host));
        start = end + 1;
    }
    return hosts;
}

// The host between the scheme (or the start) and the path, without the user
// and the port. Only used without libcurl, when nothing can be downloaded
// anyway: it decides no more than which refusal the command reports.
std::string plainUrlHost(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = std::min(url.find_first_of("/?#\\", start), url.size());
    std::string host = url.substr(start, end - start);
    // The last "@" ends the user part: "u:p@host:80" becomes "host:80" here.
    if (const size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    // A bracketed address keeps its brackets, so that the colons inside it are not taken for a
    // port.
    if (!host.empty() && host.front() == '[') {
        if (const size_t close = host.find(']'); close != std::string::npos) host.resize(close + 1);
    } else if (const size_t port = host.find(':'); port != std::string::npos) {
        host.resize(port);
    }
    return host;
}

std::string urlHost(const std::string& url) {
    std::string host;
    if (Curl_Library()) {
        CURLU* parsed = Curl().curl_url();
        // A URL that cannot be parsed gives an empty host, which IsRefusedDownloadHost never
        // refuses.
        if (!parsed) return host;
        char* part = nullptr;
        if (Curl().curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
            Curl().curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
            host = part;
        }
        Curl().curl_free(part);
        Curl().curl_url_cleanup(parsed);
    } else {
        host = plainUrlHost(url);
    }
    host = LowerAscii(host);
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    return host;
}

}  // namespace

std::string UrlForLog(const std::string& url) {
    std::string shown = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = shown.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = shown.find('/', authority);
    const size_t at = shown.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at != std::string::npos && at >= authority) shown.erase(authority, at + 1 - authority);
    return shown;
}

bool IsRefusedDownloadHost(const std::string& url) {
    const std::vector<std::string> hosts = refusedHosts();
    if (hosts.empty()) return false;
    const std::string host = urlHost(url);
    if (host.empty()) return false;
    for (const std::string& refused : hosts) {
        if (host == refused) return true;
        // The match must end at a dot, so "a.example.com" lies under "example.com" and
        // "notexample.com" does not.
        if (host.size() > refused.size() &&
            host.compare(host.size() - refused.size(), refused.size(), refused) == 0 &&
            host[host.size() - refused.size() - 1] == '.')
            return true;
    }
    return false;
}

bool IsSafeDownloadFileName(const std::string& name) {
    // An empty name also fails here, as no byte in it can be other than a dot or a blank.
    if (name.find_first_not_of(". ") == std::string::npos) return false;
    return name.find_first_of("/\\:") == std::string::npos;
}

bool IsMakeableDownloadFileName(const std::string& name) {
    if (name.size() > kMaxDownloadFileNameBytes) return false;
    for (unsigned char c : name) {
        // Only bytes below 0x20 are refused, so bytes of UTF-8 names pass.
        if (c < 0x20) return false;
        if (std::string_view("*?\"<>|\\").find(static_cast<char>(c)) != std::string_view::npos) return false;
    }
    return true;
}

bool IsWritableDownloadTarget(const std::string& path) {
    if (IsEngineOrProgramFile(path)) return false;
    // The name is looked at beneath the game folder only: a link on the way
    // that leads out refuses it without a look at what lies there.
    struct stat status;
    // A missing file may be made; any other failure to look refuses the path.
    if (!GameFiles_StatName(path, &status)) return errno == ENOENT;
    // An existing target must be a regular file.
    return S_ISREG(status.st_mode) && GameFiles_MayReplace(path);
}
