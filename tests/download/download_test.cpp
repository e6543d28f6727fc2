// Downloads from a server on this machine's loopback address, with the engine
// running headless on a small game: files into folders, posts, failures, text
// into string variables, the abort, TLS verification, the guards on names and
// paths, and the waits between starts on the virtual clock.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "base/size_limits.h"
#include "base/string_utils.h"
#include "data/key_material.h"
#include "download/game_download.h"
#include "platform/headless/headless.h"
#include "platform/libraries/optional_library.h"
#include "platform/system/sys.h"
#include "save/pending_saves.h"
#include "save/save_slot_cache.h"
#include "shell/engine_globals.h"
#include "state/game_runtime_state.h"
#include "support/download_fixture.h"
#include "support/hang_guard.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"
#include "variables/game_variables.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kStringVariable1 = 3000001;
constexpr int32_t kDownloadStateVariable = 9000048;
constexpr int32_t kHttpStatusVariable = 9000051;
constexpr int kF12 = 88;

std::string bytesWithZeros() {
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>(i * 7);
    return bytes;
}

// The engine's settings file for one test: the shipped one with lines added,
// in a folder of its own or at the path given.
class ScopedSettings {
  public:
    explicit ScopedSettings(const std::string& added, const std::string& path = "") {
        std::ifstream shipped(KeyMaterial_Path());
        settings_.assign(std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>());
        settings_ += added;
        std::string file = path;
        if (file.empty()) {
            file = folder_.Write("engine_keys.ini", settings_);
        } else {
            std::ofstream(file, std::ios::binary) << settings_;
        }
        file_ = std::make_unique<ScopedEnvironment>("ENGINE_KEY_FILE", file);
        KeyMaterial_Reload();
    }
    const std::string& Text() const { return settings_; }
    ~ScopedSettings() {
        file_.reset();
        KeyMaterial_Reload();
    }

  private:
    TempFolder folder_;
    std::string settings_;
    std::unique_ptr<ScopedEnvironment> file_;
};

}  // namespace

class Download : public DownloadGame {
  protected:
    void SetUp() override {
        DownloadGame::SetUp();
        server_.Route("/files/pic.png", {200, bytesWithZeros()});
        server_.Route("/dir/", {200, "<html>index</html>"});
    }

    bool get(const std::string& url, const std::string& output, int32_t* busy = nullptr) {
        return StartDownload(url, output, false, 0, busy, false, "", false);
    }
};

TEST_F(Download, GetsIntoAFolderOrUnderAFileName) {
    start();
    int32_t busy = 0;
    ASSERT_TRUE(get(server_.Url("/files/pic.png?user=me&key=1"), "Downloads/Sub/", &busy));
    EXPECT_EQ(busy, 1);
    EXPECT_TRUE(CurrentDownload.Running);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(busy, 0);
    EXPECT_TRUE(folder_.Read("Downloads/Sub/pic.png") == bytesWithZeros());
    EXPECT_EQ(DownloadStatusValues[0], 3000);
    EXPECT_EQ(DownloadStatusValues[1], 3000);
    EXPECT_EQ(DownloadStatusValues[5], 1);
    EXPECT_EQ(Game_RuntimeState.LastHttpStatus, 200);
    EXPECT_EQ(Variables.GetVariable(kDownloadStateVariable), 1);

    // A file name in the output wins over the URL's; "\" separates folders too.
    ASSERT_TRUE(get(server_.Url("/files/pic.png"), "Data\\Got\\renamed.dat"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(folder_.Read("Data/Got/renamed.dat") == bytesWithZeros());

    // A URL that ends in "/" names "index.htm".
    ASSERT_TRUE(get(server_.Url("/dir/"), ""));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(folder_.Read("index.htm"), "<html>index</html>");

    EXPECT_FALSE(temporaryFilesLeft());
    EXPECT_EQ(errorLog(), "");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/files/pic.png?user=me&key=1");
    EXPECT_NE(requests[0].headers.find("User-Agent: ZERK RPG EDITOR\r\n"), std::string::npos);
    EXPECT_NE(requests[0].headers.find("Accept: */*\r\n"), std::string::npos);
}

TEST_F(Download, TheResponseIsWrittenAsItArrivesAndRenamedOverTheTargetAtTheEnd) {
    std::string body(4 * 65536, 'a');
    for (size_t i = 0; i < body.size(); i += 97)
        body[i] = static_cast<char>(i >> 8);
    LoopbackResponse slow{200, body};
    slow.pieceBytes = 65536;
    slow.pieceDelayMs = 300;
    server_.Route("/slow.dat", slow);
    folder_.Write("Downloads/slow.dat", "the old file");
    start();
    ASSERT_TRUE(get(server_.Url("/slow.dat"), "Downloads/"));
    // Part of the body has arrived: it is on disk already, and the target is
    // still the old file.
    ASSERT_TRUE(runUntil([] { return DownloadStatusValues[0] > 0 && DownloadStatusValues[0] < 4 * 65536; }));
    ASSERT_TRUE(runUntil([&] { return temporaryFileBytes() > 0; }));
    EXPECT_EQ(folder_.Read("Downloads/slow.dat"), "the old file");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(DownloadStatusValues[5], 1);
    EXPECT_TRUE(folder_.Read("Downloads/slow.dat") == body);
    EXPECT_FALSE(temporaryFilesLeft());
}

TEST_F(Download, PostsWithAndWithoutAContentType) {
    server_.Route("/form", {200, "posted"});
    start();
    ASSERT_TRUE(StartDownload(server_.Url("/form"), "", true, 0, nullptr, true, "a=1&b=two", false));
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(StartDownload(server_.Url("/form"), "", true, 0, nullptr, true,
                              "<<CONTENT>>application/json<<CONTENT_END>>{\"k\":1}", false));
    ASSERT_TRUE(runUntilIdle());
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "a=1&b=two");
    EXPECT_NE(requests[0].headers.find("Content-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos);
    EXPECT_EQ(requests[1].body, "{\"k\":1}");
    EXPECT_NE(requests[1].headers.find("Content-Type: application/json\r\n"), std::string::npos);
    // Text-only: nothing reaches the disk.
    EXPECT_FALSE(folder_.Exists("form"));
    EXPECT_FALSE(temporaryFilesLeft());
    EXPECT_EQ(DownloadStatusValues[5], 1);
}

TEST_F(Download, FailuresEndSilentlyWithTheirStatus) {
    server_.Route("/short", {200, std::string(100, 'x'), "10"});
    server_.Route("/huge", {200, "small", "99999999999"});
    server_.Route("/negative", {200, "small", "-5"});
    start();
    int32_t busy = 0;
    ASSERT_TRUE(get(server_.Url("/missing.txt"), "", &busy));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(Game_RuntimeState.LastHttpStatus, 404);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(CurrentDownload.Result, -1);
    harness_.RunFrames(1);
    EXPECT_EQ(DownloadStatusValues[5], -1);
    EXPECT_FALSE(folder_.Exists("missing.txt"));

    // More than the announced length: only the announced bytes are kept.
    ASSERT_TRUE(get(server_.Url("/short"), ""));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(folder_.Read("short"), std::string(10, 'x'));

    // Lengths no buffer should be made for.
    for (const char* path : {"/huge", "/negative"}) {
        ASSERT_TRUE(get(server_.Url(path), ""));
        ASSERT_TRUE(runUntilIdle()) << path;
        EXPECT_EQ(CurrentDownload.Result, -1) << path;
        EXPECT_FALSE(folder_.Exists(std::string(path).substr(1))) << path;
    }
    EXPECT_FALSE(temporaryFilesLeft());
    EXPECT_EQ(errorLog(), "");
}

TEST_F(Download, TextGoesIntoAStringVariable) {
    server_.Route("/hello.txt", {200, std::string("\x83\x65\x83\x58\x83\x67 ok\0after", 14)});
    start();
    ASSERT_TRUE(
        StartDownload(server_.Url("/hello.txt"), "", true, kStringVariable1, nullptr, false, "", true));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(Variables.GetVariableString(kStringVariable1), "テスト ok");

    ASSERT_TRUE(
        StartDownload(server_.Url("/hello.txt"), "", false, kStringVariable1, nullptr, false, "", false));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(Variables.GetVariableString(kStringVariable1), "\x83\x65\x83\x58\x83\x67 ok");
    EXPECT_EQ(folder_.Read("hello.txt").size(), 14u);
}

// A text for a string variable is never held past what a string holds. A
// text too long for a string has one outcome, whether it passed the ceiling
// as it arrived or only once converted: the download is done, the variable
// keeps its text, and the store reports the text as too long. A text-only
// transfer ends as the text passes the ceiling; a file is written whole all
// the same. What follows a zero byte never reaches the string and is not held.
TEST_F(Download, ATextTooLongForAStringIsReportedAsTooLongAndAFileIsWrittenWhole) {
    const std::string text(static_cast<size_t>(kMaxStringBytes) + (8 << 20), 'a');
    // Half-width katakana: one byte each in the game's code page, three in UTF-8.
    const std::string katakana(static_cast<size_t>(kMaxStringBytes) / 2, '\xB1');
    server_.Route("/long.txt", {200, text});
    server_.Route("/kana.txt", {200, katakana});
    server_.Route("/data.dat", {200, std::string("head\0", 5) + text});
    start();
    const std::string tooLong =
        FormatText(LocalizedText("文字列が長すぎるため格納できませんでした（上限 %d バイト）"),
                   static_cast<int>(kMaxStringBytes));
    struct Case {
        const char* what;
        const char* path;
        bool textOnly;
        bool convert;
    };
    const Case cases[] = {
        {"to the string only", "/long.txt", true, false},
        {"to a file and the string", "/long.txt", false, false},
        {"converted to the string only", "/kana.txt", true, true},
        {"converted, to a file and the string", "/kana.txt", false, true},
    };
    size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Variables.SetVariableString(kStringVariable1, nullptr, "before");
        int32_t busy = 0;
        ASSERT_TRUE(StartDownload(server_.Url(c.path), "", c.textOnly, kStringVariable1, &busy, false, "",
                                  c.convert));
        int64_t mostReceived = 0;
        ASSERT_TRUE(runUntil([&] {
            mostReceived = std::max<int64_t>(mostReceived, CurrentDownload.ReceivedBytes);
            return !CurrentDownload.Running;
        }));
        if (c.textOnly) {
            EXPECT_LE(mostReceived, kMaxStringBytes);
        }
        EXPECT_EQ(CurrentDownload.Result, 1);
        EXPECT_EQ(busy, 0);
        EXPECT_EQ(Variables.GetVariableString(kStringVariable1), "before");
        const std::string file = std::string(c.path).substr(1);
        if (c.textOnly) {
            EXPECT_FALSE(folder_.Exists(file));
        } else {
            EXPECT_EQ(fs::file_size(folder_ / file), (c.convert ? katakana : text).size());
        }
        const std::string log = errorLog();
        size_t count = 0;
        for (size_t at = log.find(tooLong); at != std::string::npos; at = log.find(tooLong, at + 1))
            ++count;
        EXPECT_EQ(count, ++reports) << log;
        EXPECT_NE(log.find(FormatText(LocalizedText("格納先 %d"), kStringVariable1)), std::string::npos);
    }
    EXPECT_FALSE(temporaryFilesLeft());

    ASSERT_TRUE(
        StartDownload(server_.Url("/data.dat"), "", false, kStringVariable1, nullptr, false, "", false));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(CurrentDownload.Result, 1);
    EXPECT_EQ(Variables.GetVariableString(kStringVariable1), "head");
    EXPECT_EQ(folder_.Read("data.dat").size(), text.size() + 5);
}

TEST_F(Download, OneTransferAtATimeAndTheAbortJoinsTheWorker) {
    server_.Route("/slow.dat", {200, std::string(256 * 1024, 's'), "auto", 4096, 10});
    server_.Route("/stream.dat", {200, std::string(64 * 1024, 't'), "", 4096, 5});
    start();
    int32_t busy = 0;
    ASSERT_TRUE(get(server_.Url("/slow.dat"), "", &busy));
    EXPECT_FALSE(get(server_.Url("/files/pic.png"), ""));
    ASSERT_TRUE(runUntil([] { return DownloadStatusValues[0] > 0; }));
    EXPECT_EQ(DownloadStatusValues[1], 256 * 1024);
    EXPECT_EQ(DownloadStatusValues[5], 0);
    Variables.SetVariable(kDownloadStateVariable, -1);
    EXPECT_FALSE(CurrentDownload.Running);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(Variables.GetVariable(kDownloadStateVariable), -1);
    harness_.RunFrames(2);
    EXPECT_FALSE(folder_.Exists("slow.dat"));
    EXPECT_FALSE(temporaryFilesLeft());
    EXPECT_EQ(server_.Requests().size(), 1u);

    // Without an announced length the total reads -1 while the transfer runs.
    ASSERT_TRUE(get(server_.Url("/stream.dat"), ""));
    ASSERT_TRUE(runUntil([] { return DownloadStatusValues[0] > 0; }));
    EXPECT_EQ(DownloadStatusValues[1], -1);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(folder_.Read("stream.dat"), std::string(64 * 1024, 't'));

    // An abort from the reset to the title or the shutdown, mid-transfer.
    ASSERT_TRUE(get(server_.Url("/slow.dat"), ""));
    ASSERT_TRUE(runUntil([] { return DownloadStatusValues[0] > 0; }));
}

// An abort that comes once the worker has ended stops nothing: the next poll
// delivers the download as it would have.
TEST_F(Download, AnAbortAfterTheWorkerEndedKeepsTheDownload) {
    server_.Route("/files/a.txt", {200, "hello"});
    start();
    int32_t busy = 0;
    ASSERT_TRUE(
        StartDownload(server_.Url("/files/a.txt"), "", false, kStringVariable1, &busy, false, "", false));
    HangGuard guard(std::chrono::seconds(30));
    // The worker's own clock is the virtual one; no frame runs meanwhile.
    while (!CurrentDownload.Transfer->finished.load() && guard.Waiting()) {
        platform::Headless_AdvanceClock(50000);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(CurrentDownload.Transfer->finished.load());
    Variables.SetVariable(kDownloadStateVariable, -1);
    harness_.RunFrames(1);
    EXPECT_EQ(CurrentDownload.Result, 1);
    EXPECT_FALSE(CurrentDownload.Running);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(Variables.GetVariable(kDownloadStateVariable), 1);
    EXPECT_EQ(Variables.GetVariableString(kStringVariable1), "hello");
    EXPECT_EQ(folder_.Read("a.txt"), "hello");
    EXPECT_EQ(errorLog(), "");
}

// The status of the last response reads as a system variable until the reset
// to the title, which starts it at 0 again.
TEST_F(Download, TheLastHttpStatusLastsUntilTheResetToTheTitle) {
    start();
    EXPECT_EQ(Variables.GetVariable(kHttpStatusVariable), 0);
    ASSERT_TRUE(get(server_.Url("/missing.txt"), ""));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(Variables.GetVariable(kHttpStatusVariable), 404);
    harness_.RunFrames(1);
    EXPECT_EQ(Variables.GetVariable(kHttpStatusVariable), 404);
    harness_.TapKey(kF12);
    EXPECT_EQ(Variables.GetVariable(kHttpStatusVariable), 0);
}

TEST_F(Download, CertificatesAreVerified) {
    TempFolder authorities;
    LoopbackHttpServer trusted(LoopbackTls::SelfSigned);
    LoopbackHttpServer otherName(LoopbackTls::OtherName);
    LoopbackHttpServer untrusted(LoopbackTls::SelfSigned);
    for (LoopbackHttpServer* server : {&trusted, &otherName, &untrusted}) {
        ASSERT_TRUE(server->Listening());
        server->Route("/secure.txt", {200, "secret"});
    }
    ScopedEnvironment caFile(
        "SSL_CERT_FILE", authorities.Write("ca.pem", trusted.CertificatePem() + otherName.CertificatePem()));
    start();
    ASSERT_TRUE(get(trusted.Url("/secure.txt"), "Trusted/"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(CurrentDownload.Result, 1);
    EXPECT_EQ(folder_.Read("Trusted/secure.txt"), "secret");

    for (LoopbackHttpServer* server : {&otherName, &untrusted}) {
        ASSERT_TRUE(get(server->Url("/secure.txt"), "Refused/"));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(CurrentDownload.Result, -1);
        EXPECT_EQ(Game_RuntimeState.LastHttpStatus, -1);
        EXPECT_TRUE(server->Requests().empty());
    }
    EXPECT_FALSE(folder_.Exists("Refused/secure.txt"));
    EXPECT_EQ(errorLog(), "");
}

TEST_F(Download, NamesAndPathsStayInsideTheGameFolder) {
    TempFolder outside;
    fs::create_symlink(outside.Path(), folder_ / "Outside");
    folder_.Write("run.desktop", "[Desktop Entry]\n");
    server_.Route("/files/game.exe", {200, "MZ"});
    server_.Route("/files/a:b", {200, "stream"});
    start(true);
    struct Case {
        std::string path;
        std::string output;
    };
    const Case cases[] = {
        {"/files/pic.png", "../"},
        {"/files/pic.png", "/tmp/"},
        {"/files/pic.png", "C:/Games/"},
        {"/files/pic.png", "Data/../../"},
        {"/files/pic.png", "Outside/"},
        {"/files/pic.png", "Outside/Deeper/"},
        {"/files/game.exe", ""},
        {"/files/pic.png", "run.desktop"},
        {"/files/pic.png", "Data/evil.DLL"},
        {"/files/a:b", ""},
    };
    for (const Case& c : cases) {
        int32_t busy = 0;
        // Each refusal is reported after the slot files that scripts changed are written.
        AddPendingSave("Save/SaveData01.sav");
        EXPECT_TRUE(get(server_.Url(c.path), c.output, &busy)) << c.output;
        EXPECT_TRUE(SaveCache.PendingWrites.empty()) << c.output;
        EXPECT_FALSE(CurrentDownload.Running) << c.output;
        EXPECT_EQ(busy, 0) << c.output;
        EXPECT_EQ(CurrentDownload.Result, -1) << c.output;
    }
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(fs::is_empty(outside.Path()));
    EXPECT_EQ(folder_.Read("run.desktop"), "[Desktop Entry]\n");
    EXPECT_FALSE(fs::exists(folder_ / "Outside/Deeper"));
    const std::string log = errorLog();
    EXPECT_NE(log.find("絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定"), std::string::npos);
    // A URL without a file name is reported without its query.
    ASSERT_TRUE(get("nofile?token=secret", ""));
    EXPECT_NE(errorLog().find("URL : nofile"), std::string::npos);
    EXPECT_EQ(errorLog().find("secret"), std::string::npos);
}

// The name a URL gives is text like any other where it names the file: "%"
// and ".." inside it, and a ":" where the output names the file itself. A
// name that cannot be made there fails as its temporary file does, after
// the output's folders are made; a text download makes them too.
TEST_F(Download, AUrlsFileNameIsTextLikeAnyOther) {
    for (const char* path : {"/files/a%20b.txt", "/files/v1..2.txt", "/files/a:b", "/files/star*.txt"})
        server_.Route(path, {200, "body"});
    start();
    const struct {
        const char* path;
        const char* output;
        const char* file;  // the file written, or none
    } cases[] = {
        {"/files/a%20b.txt", "Into/", "Into/a%20b.txt"}, {"/files/v1..2.txt", "", "v1..2.txt"},
        {"/files/a:b", "stream.txt", "stream.txt"},      {"/files/star*.txt", "Made/Here/", nullptr},
        {"/files/star*.txt", "star.txt", nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(get(server_.Url(c.path), c.output)) << c.path;
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(CurrentDownload.Result, c.file ? 1 : -1) << c.path;
        if (c.file) {
            EXPECT_EQ(folder_.Read(c.file), "body") << c.path;
        }
    }
    EXPECT_TRUE(fs::is_directory(folder_ / "Made/Here"));
    EXPECT_FALSE(folder_.Exists("star.txt"));
    const std::string log = errorLog();
    EXPECT_EQ(log.find(LocalizedText(
                  "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)")),
              std::string::npos)
        << log;
    const std::string temporaryReport = LocalizedText("ネット接続エラー：一時ファイルが作成できませんでした");
    ASSERT_NE(log.find(temporaryReport), std::string::npos) << log;
    EXPECT_NE(log.find(temporaryReport, log.find(temporaryReport) + 1), std::string::npos) << log;
    EXPECT_NE(log.find("star*.txt_tmp"), std::string::npos) << log;

    ASSERT_TRUE(
        StartDownload(server_.Url("/files/v1..2.txt"), "Text\\Only/", true, 0, nullptr, false, "", false));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(CurrentDownload.Result, 1);
    EXPECT_TRUE(fs::is_directory(folder_ / "Text/Only"));
    EXPECT_FALSE(folder_.Exists("Text/Only/v1..2.txt"));
}

// The download decides on a file as every writer does: the same program
// kinds and spellings are refused, each reported as a program's, and a file
// with an execute bit (as a copy from a FAT stick leaves every file) is
// replaced by one with the mode of a new file, as are kinds that run only
// with an execute bit.
TEST_F(Download, ProgramKindsAreRefusedAndFilesWithAnExecuteBitReplaced) {
    for (const char* name : {"tool", "Data/helper", "setup.bin"}) {
        folder_.Write(name, "#!/bin/sh\n");
        fs::permissions(folder_ / name, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    }
    start();
    // Outputs that name a file: a program's kind, or a spelling that ends in
    // "/." (one that ends in a separator names a folder for the URL's name).
    const std::vector<std::string> refused = {"tool.jar",  "libcurl.so.4", "Data/libz.so.1.2",
                                              "game.love", "x.exe/.",      "X.DESKTOP/."};
    for (const std::string& output : refused) {
        EXPECT_TRUE(get(server_.Url("/files/pic.png"), output)) << output;
        EXPECT_FALSE(CurrentDownload.Running) << output;
        EXPECT_EQ(CurrentDownload.Result, -1) << output;
    }
    EXPECT_TRUE(server_.Requests().empty());
    for (const char* name :
         {"tool.jar", "libcurl.so.4", "Data/libz.so.1.2", "game.love", "x.exe", "X.DESKTOP"})
        EXPECT_FALSE(folder_.Exists(name)) << name;
    const std::string log = errorLog();
    size_t reports = 0;
    const std::string program =
        LocalizedText("エラー：プログラムとして実行される種類のファイルは書き込めません");
    for (size_t at = log.find(program); at != std::string::npos; at = log.find(program, at + 1))
        ++reports;
    EXPECT_EQ(reports, refused.size()) << log;

    const mode_t mask = ::umask(0);
    ::umask(mask);
    const std::vector<std::string> shipped = {"tool", "Data/helper", "setup.bin"};
    for (const char* output :
         {"tool", "Data//helper/.", "setup.bin", "game.x86_64", "start.command", "run.sh"}) {
        ASSERT_TRUE(get(server_.Url("/files/pic.png"), output)) << output;
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(CurrentDownload.Result, 1) << output;
    }
    EXPECT_EQ(errorLog(), log);
    for (const char* name : {"tool", "Data/helper", "setup.bin", "game.x86_64", "start.command", "run.sh"}) {
        EXPECT_TRUE(folder_.Read(name) == bytesWithZeros()) << name;
        struct stat st;
        ASSERT_EQ(::stat((folder_ / name).c_str(), &st), 0);
        // A file replaced keeps its mode without the execute bits; a new one
        // has a new file's.
        const bool replaced = std::find(shipped.begin(), shipped.end(), name) != shipped.end();
        EXPECT_EQ(st.st_mode & 07777, replaced ? 0644u : 0666 & ~mask) << name;
    }
}

// A file the player made read-only (by root too, and whoever owns it) is not
// replaced. The request still goes, so a form the game posts reaches its
// server; the download fails at its end, as its copy into that file, with
// its report of a file that may be read-only. A private file replaced stays
// private.
TEST_F(Download, AFileThePlayerMadeReadOnlyIsKeptWithTheReadOnlyReport) {
    server_.Route("/score", {200, "thanks"});
    const std::string report =
        "[ダウンロード] ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になって"
        "いないかご確認下さい。\r\n";
    const struct {
        const char* name;
        uid_t owner;
    } kept[] = {{"kept.png", ::geteuid()}, {"Theirs/kept.png", 65534}};
    for (const auto& file : kept) {
        folder_.Write(file.name, "old");
        fs::permissions(folder_ / file.name,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // Only root gives a file to another user.
    const bool givenAway =
        ::geteuid() == 0 && ::chown((folder_ / kept[1].name).c_str(), kept[1].owner, 0) == 0;
    folder_.Write("private.png", "old");
    fs::permissions(folder_ / "private.png", fs::perms::owner_read | fs::perms::owner_write);
    start();
    size_t posted = 0;
    for (const auto& file : kept) {
        SCOPED_TRACE(file.name);
        if (file.owner != ::geteuid() && !givenAway) continue;
        ASSERT_TRUE(StartDownload(server_.Url("/score?points=100"), file.name, false, 0, nullptr, true,
                                  "name=me", false));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(CurrentDownload.Result, -1);
        EXPECT_EQ(Game_RuntimeState.LastHttpStatus, 200);
        EXPECT_EQ(folder_.Read(file.name), "old");
        struct stat st;
        ASSERT_EQ(::stat((folder_ / file.name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(st.st_uid, file.owner);
        const std::vector<LoopbackRequest> requests = server_.Requests();
        ASSERT_EQ(requests.size(), ++posted);
        EXPECT_EQ(requests.back().method, "POST");
        EXPECT_EQ(requests.back().target, "/score?points=100");
        EXPECT_EQ(requests.back().body, "name=me");
        EXPECT_NE(errorLog().find(report + file.name + "\r\n"), std::string::npos) << errorLog();
        EXPECT_FALSE(temporaryFilesLeft());
    }

    ASSERT_TRUE(get(server_.Url("/files/pic.png"), "private.png"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(CurrentDownload.Result, 1);
    EXPECT_TRUE(folder_.Read("private.png") == bytesWithZeros());
    struct stat st;
    ASSERT_EQ(::stat((folder_ / "private.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(temporaryFilesLeft());
}

// A file the player makes read-only while the transfer runs is kept, and the
// report names it as the game named it (here in another letter case than it
// has on disk), as a later download into the same file does. That one sends
// its request too: a URL the server has no file for ends silently with its
// status, as any such download; a folder's file is named with one separator
// before its name.
TEST_F(Download, AFileMadeReadOnlyDuringTheTransferIsReportedAsTheGameNamedIt) {
    const std::string body(4 * 65536, 'a');
    LoopbackResponse slow{200, body};
    slow.pieceBytes = 65536;
    slow.pieceDelayMs = 300;
    server_.Route("/slow.dat", slow);
    folder_.Write("Downloads/slow.dat", "old");
    start();
    ASSERT_TRUE(get(server_.Url("/slow.dat"), "DOWNLOADS/SLOW.DAT"));
    ASSERT_TRUE(runUntil([&] { return temporaryFileBytes() > 0; }));
    fs::permissions(folder_ / "Downloads/slow.dat",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(CurrentDownload.Result, -1);
    EXPECT_EQ(Game_RuntimeState.LastHttpStatus, 200);
    for (const auto& [path, status] : {std::pair{"/slow.dat", 200}, std::pair{"/missing/slow.dat", 404}}) {
        ASSERT_TRUE(get(server_.Url(path), "DOWNLOADS/SLOW.DAT"));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(CurrentDownload.Result, -1);
        EXPECT_EQ(Game_RuntimeState.LastHttpStatus, status);
    }
    ASSERT_TRUE(get(server_.Url("/slow.dat"), "Downloads/"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(CurrentDownload.Result, -1);
    EXPECT_EQ(Game_RuntimeState.LastHttpStatus, 200);
    EXPECT_EQ(server_.Requests().size(), 4u);
    EXPECT_EQ(folder_.Read("Downloads/slow.dat"), "old");
    EXPECT_FALSE(temporaryFilesLeft());

    // Each report's line after the message: the file it names (the report
    // leaves out the game folder).
    const std::string message =
        "[ダウンロード] ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になって"
        "いないかご確認下さい。";
    const std::string log = errorLog();
    std::vector<std::string> named;
    for (size_t at = log.find(message); at != std::string::npos; at = log.find(message, at + 1)) {
        const size_t start = log.find('\n', at) + 1;
        std::string line = log.substr(start, log.find('\n', start) - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        named.push_back(line);
    }
    EXPECT_EQ(named,
              (std::vector<std::string>{"DOWNLOADS/SLOW.DAT", "DOWNLOADS/SLOW.DAT", "Downloads/slow.dat"}))
        << log;
}

// A folder that takes no new file, while the game folder does (here a
// read-only file system mounted in the game folder, when the test runs as
// root), cannot take the downloaded file. The request still goes; the report
// names that file as one that may be read-only, not the temporary file of
// another folder.
TEST_F(Download, AFolderThatTakesNoNewFileGetsTheReportOfAFileThatCannotBePutInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system takes root";
    fs::create_directories(folder_ / "Locked");
    struct Mount {
        std::string path;
        bool mounted;
        ~Mount() {
            if (mounted) ::umount2(path.c_str(), MNT_DETACH);
        }
    } locked{folder_ / "Locked", false};
    locked.mounted =
        ::mount("tmpfs", locked.path.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k") == 0;
    ASSERT_TRUE(locked.mounted);
    start();
    ASSERT_TRUE(get(server_.Url("/files/pic.png"), "Locked/"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(CurrentDownload.Result, -1);
    EXPECT_EQ(server_.Requests().size(), 1u);
    EXPECT_FALSE(folder_.Exists("Locked/pic.png"));
    EXPECT_FALSE(temporaryFilesLeft());
    const std::string log = errorLog();
    EXPECT_NE(
        log.find("[ダウンロード] ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になって"
                 "いないかご確認下さい。\r\nLocked/pic.png\r\n"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find(LocalizedText("ネット接続エラー：一時ファイルが作成できませんでした")),
              std::string::npos)
        << log;
}

// Only the download may write the data files of a BasicData folder: a game
// updates itself by downloading them into the data folder's
// "_NetDownloadData", which the next start moves over the data.
TEST_F(Download, BasicDataFilesMayBeDownloaded) {
    start();
    for (const char* output : {"Data/_NetDownloadData/BasicData/Game.dat", "Data/BasicData/Extra.project"}) {
        ASSERT_TRUE(get(server_.Url("/files/pic.png"), output)) << output;
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(CurrentDownload.Result, 1) << output;
        EXPECT_TRUE(folder_.Read(output) == bytesWithZeros()) << output;
    }
    EXPECT_EQ(errorLog(), "");
}

TEST_F(Download, RefusedHostsComeFromTheSettings) {
    ScopedSettings settings("\n[download]\nrefused_hosts = Blocked.Example, other.test\n");
    start();
    for (const char* url :
         {"http://blocked.example/a.txt?key=secret", "https://www.BLOCKED.example./a.txt"}) {
        EXPECT_TRUE(get(url, ""));
        EXPECT_FALSE(CurrentDownload.Running);
    }
    ASSERT_TRUE(get(server_.Url("/files/pic.png?host=blocked.example"), ""));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(CurrentDownload.Result, 1);
    const std::string log = errorLog();
    EXPECT_NE(log.find("URL : http://blocked.example/a.txt"), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

// libcurl is opened by the first download: without it the game starts and
// plays, and a download says which library is missing and ends as failed.
TEST_F(Download, AMissingNetworkLibraryIsReportedAndTheDownloadFails) {
    if (!kLibrariesOpenedOnFirstUse) GTEST_SKIP() << "the build links libcurl";
    start();
    OptionalLibrary_SetFileName(OptionalLibrary::Curl, "libengine-test-missing-curl.so.4");
    int32_t busy = 0;
    EXPECT_TRUE(get(server_.Url("/files/pic.png"), "", &busy));
    OptionalLibrary_SetFileName(OptionalLibrary::Curl, "");
    EXPECT_FALSE(CurrentDownload.Running);
    EXPECT_EQ(CurrentDownload.Result, -1);
    EXPECT_EQ(busy, 0);
    const std::string log = errorLog();
    EXPECT_NE(log.find("libcurl"), std::string::npos) << log;
    EXPECT_NE(log.find("libengine-test-missing-curl.so.4"), std::string::npos) << log;
    EXPECT_NE(log.find("URL : " + server_.Url("/files/pic.png")), std::string::npos) << log;
    EXPECT_FALSE(folder_.Exists("pic.png"));

    // The command's own refusals come first: an output that leads out of the
    // game folder is a silent reset outside test play, and a refused host
    // (its name found without the library too) gets its own report; neither
    // says that the library is missing.
    {
        ScopedSettings settings("\n[download]\nrefused_hosts = blocked.example\n");
        OptionalLibrary_SetFileName(OptionalLibrary::Curl, "libengine-test-missing-curl.so.4");
        size_t seen = errorLog().size();
        const auto newReports = [&] {
            const std::string log = errorLog();
            const std::string added = log.substr(seen);
            seen = log.size();
            return added;
        };
        EXPECT_TRUE(get(server_.Url("/files/pic.png"), "../", &busy));
        EXPECT_EQ(CurrentDownload.Result, -1);
        EXPECT_EQ(newReports(), "");
        struct Case {
            const char* url;
            bool refused;
        };
        const Case cases[] = {
            {"http://blocked.example/a.txt", true},
            {"https://user:word@WWW.Blocked.Example.:8080/a.txt?x=1", true},
            {"http://[::1]:8080/a.txt", false},
            {"http://notblocked.example/a.txt", false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.url);
            EXPECT_TRUE(get(c.url, "", &busy));
            EXPECT_EQ(CurrentDownload.Result, -1);
            EXPECT_EQ(busy, 0);
            const std::string added = newReports();
            EXPECT_EQ(added.find("libcurl") == std::string::npos, c.refused) << added;
        }
        OptionalLibrary_SetFileName(OptionalLibrary::Curl, "");
    }

    // With the library back the same download works.
    ASSERT_TRUE(get(server_.Url("/files/pic.png"), ""));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(CurrentDownload.Result, 1);
    EXPECT_EQ(folder_.Read("pic.png"), bytesWithZeros());
}

TEST_F(Download, StartsWaitMoreTheMoreRecentStartsThereWere) {
    start();
    // Loopback by its address counts as a server elsewhere; "localhost" does not.
    const int32_t expected[] = {0, 200, 400, 400, 1400, 2400};
    for (int32_t wait : expected) {
        const int32_t before = Sys_GetMilliseconds();
        ASSERT_TRUE(get(server_.Url("/files/pic.png"), ""));
        const int32_t waited = Sys_GetMilliseconds() - before;
        EXPECT_GE(waited, wait);
        EXPECT_LE(waited, wait + 10);
        ASSERT_TRUE(runUntilIdle());
    }
    const int32_t before = Sys_GetMilliseconds();
    ASSERT_TRUE(get("http://localhost:" + std::to_string(server_.Port()) + "/files/pic.png", ""));
    EXPECT_EQ(Sys_GetMilliseconds() - before, 0);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(CurrentDownload.Result, 1);
}

TEST_F(Download, AProxyFromTheSettingsCarriesTheRequest) {
    start();
    Variables.SetSystemString(20, "127.0.0.1");
    Variables.SetSystemString(21, std::to_string(server_.Port()));
    ASSERT_TRUE(get("http://download.invalid/files/pic.png", "ViaProxy/"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(folder_.Read("ViaProxy/pic.png") == bytesWithZeros());
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0].target, "http://download.invalid/files/pic.png");

    // "NO" goes direct, whatever the environment says.
    ScopedEnvironment proxy("http_proxy", "http://127.0.0.1:1");
    Variables.SetSystemString(20, "NO");
    ASSERT_TRUE(get(server_.Url("/files/pic.png"), "Direct/"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(folder_.Read("Direct/pic.png") == bytesWithZeros());
}

TEST_F(Download, StartUpMovesTheDownloadFolderIntoTheData) {
    folder_.Write("Data/_NetDownloadData/new.txt", "new");
    folder_.Write("Data/_NetDownloadData/Sub/deep.txt", "deep");
    folder_.Write("Data/Sub/deep.txt", "old");
    start();
    EXPECT_EQ(folder_.Read("Data/new.txt"), "new");
    EXPECT_EQ(folder_.Read("Data/Sub/deep.txt"), "deep");
    EXPECT_FALSE(fs::exists(folder_ / "Data/_NetDownloadData"));
}

// What a game left in its download folder is written into the data as every
// write is: never over the engine's own files (here the key file, which the
// player keeps in the data folder) nor as a program; those stay where they
// are, and so does the folder that holds them. A file put in place of
// another keeps that one's mode without the execute bits: on a game copied
// from a FAT stick every file has one.
TEST_F(Download, StartUpMovesNothingOverTheEngineNorAsAProgram) {
    fs::create_directories(folder_ / "Data");
    ScopedSettings keys("", folder_ / "Data/engine_keys.ini");
    folder_.Write("Data/_NetDownloadData/engine_keys.ini", "[hostile]\n");
    folder_.Write("Data/_NetDownloadData/Sub/lib.so", "ELF");
    folder_.Write("Data/_NetDownloadData/Sub/setup.exe", "MZ");
    folder_.Write("Data/_NetDownloadData/tool.sh", "#!/bin/sh\n");
    folder_.Write("Data/_NetDownloadData/new.txt", "new");
    folder_.Write("Data/tool.sh", "old");
    for (const char* name :
         {"Data/_NetDownloadData/tool.sh", "Data/_NetDownloadData/new.txt", "Data/tool.sh"})
        fs::permissions(folder_ / name, fs::perms(0755));
    start();
    EXPECT_TRUE(folder_.Read("Data/engine_keys.ini") == keys.Text());
    EXPECT_FALSE(folder_.Exists("Data/Sub/lib.so"));
    EXPECT_FALSE(folder_.Exists("Data/Sub/setup.exe"));
    for (const char* name : {"engine_keys.ini", "Sub/lib.so", "Sub/setup.exe"})
        EXPECT_TRUE(folder_.Exists(std::string("Data/_NetDownloadData/") + name)) << name;
    EXPECT_FALSE(folder_.Exists("Data/_NetDownloadData/tool.sh"));
    EXPECT_EQ(folder_.Read("Data/tool.sh"), "#!/bin/sh\n");
    EXPECT_EQ(folder_.Read("Data/new.txt"), "new");
    for (const char* name : {"Data/tool.sh", "Data/new.txt"}) {
        struct stat st;
        ASSERT_EQ(::stat((folder_ / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0111, 0u) << name;
    }
}

// A data file the player made read-only is not replaced by the update: the
// move stops there, and it and what was not moved yet stay in the download
// folder for the next start.
TEST_F(Download, StartUpStopsAtAFileThePlayerMadeReadOnly) {
    folder_.Write("Data/_NetDownloadData/a.txt", "new");
    folder_.Write("Data/_NetDownloadData/b.txt", "new");
    folder_.Write("Data/a.txt", "old");
    fs::permissions(folder_ / "Data/a.txt", fs::perms(0444));
    start();
    EXPECT_EQ(folder_.Read("Data/a.txt"), "old");
    EXPECT_FALSE(folder_.Exists("Data/b.txt"));
    for (const char* name : {"a.txt", "b.txt"})
        EXPECT_EQ(folder_.Read(std::string("Data/_NetDownloadData/") + name), "new") << name;
}

// A file of the download folder that the player made read-only is copied as
// any other, its bytes in the data folder, but no removal takes it: it stays
// in the download folder, which stays too; the other files go.
TEST_F(Download, StartUpCopiesAFileThePlayerMadeReadOnlyInTheDownloadFolderAndKeepsIt) {
    folder_.Write("Data/_NetDownloadData/a.txt", "new");
    fs::permissions(folder_ / "Data/_NetDownloadData/a.txt", fs::perms(0444));
    folder_.Write("Data/_NetDownloadData/b.txt", "new b");
    folder_.Write("Data/a.txt", "old");
    start();
    EXPECT_EQ(folder_.Read("Data/a.txt"), "new");
    EXPECT_EQ(folder_.Read("Data/b.txt"), "new b");
    EXPECT_EQ(folder_.Read("Data/_NetDownloadData/a.txt"), "new");
    EXPECT_EQ(fs::status(folder_ / "Data/_NetDownloadData/a.txt").permissions(), fs::perms(0444));
    EXPECT_FALSE(folder_.Exists("Data/_NetDownloadData/b.txt"));
}

// A game whose data folder is a link to the game folder itself, beside a
// copy of the engine and its key file: the download folder's files land in
// the game folder, and still never over the engine's own files.
TEST_F(Download, StartUpMovesNothingOverTheEngineThroughALinkedDataFolder) {
    WriteSmallGame(folder_.Path(), SmallGameOptions());
    for (const auto& entry : fs::directory_iterator(folder_ / "Data"))
        fs::rename(entry.path(), folder_ / entry.path().filename());
    fs::remove(folder_ / "Data");
    fs::create_directory_symlink(".", folder_ / "Data");
    ScopedSettings keys("", folder_ / "engine_keys.ini");
    folder_.Write("_NetDownloadData/engine_keys.ini", "[hostile]\n");
    folder_.Write("_NetDownloadData/new.txt", "new");
    ASSERT_TRUE(harness_.Start());
    EXPECT_TRUE(folder_.Read("engine_keys.ini") == keys.Text());
    EXPECT_EQ(folder_.Read("new.txt"), "new");
}

TEST_F(Download, StartUpLeavesALinkedDownloadFolderAlone) {
    TempFolder outside;
    outside.Write("keep.txt", "mine");
    fs::create_directories(folder_ / "Data");
    fs::create_symlink(outside.Path(), folder_ / "Data/_NetDownloadData");
    start();
    EXPECT_EQ(outside.Read("keep.txt"), "mine");
    EXPECT_FALSE(folder_.Exists("Data/keep.txt"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "Data/_NetDownloadData"));
}
