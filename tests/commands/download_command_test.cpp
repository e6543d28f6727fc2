// The download command (260) in scripts of a small game: files into the game
// folder with and without the wait, text into a common event's own string,
// posts with their encodings, and the cases the command refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "download/game_download.h"
#include "interpreter/game_event_interpreter.h"
#include "state/system_state.h"
#include "support/download_fixture.h"
#include "support/script_writer.h"
#include "variables/game_variables.h"

namespace {

constexpr int32_t kTextOnly = 1;
constexpr int32_t kWait = 2;
constexpr int32_t kEncodeQuery = 1 << 2;
constexpr int32_t kPost = 1 << 4;
constexpr int32_t kEncodeBody = 1 << 6;

EventCommand Download(int32_t flags, int32_t target, std::vector<std::string> texts) {
    return Line(260, {flags, target}, std::move(texts));
}

EventCommand DownloadWithOptions(int32_t flags, int32_t target, int32_t options,
                                 std::vector<std::string> texts) {
    return Line(260, {flags, target, options}, std::move(texts));
}

int32_t variable(int32_t n) {
    return Variables.GetVariable(Var(n));
}

}  // namespace

class DownloadCommand : public DownloadGame {
  protected:
    void SetUp() override {
        DownloadGame::SetUp();
        // About a tenth of a second: long enough for frames to pass while it runs.
        server_.Route("/files/data.dat", {200, std::string(20 * 1024, 'd'), "auto", 1024, 5});
        server_.Route("/hello.txt", {200, "hello from the server"});
        server_.Route("/form", {200, "posted"});
    }
};

TEST_F(DownloadCommand, AScriptWaitsForItsFileOrGoesOn) {
    start(false, {AutoRunCommonEvent({
                     Download(kWait, 0, {server_.Url("/files/data.dat"), "Downloads/"}),
                     SetVar(Var(2), 7),
                     Download(0, 0, {server_.Url("/files/data.dat"), "Again/copy.dat"}),
                     SetVar(Var(3), 8),
                     SetVar(Var(0), 1),
                 })});
    bool wentOnWhileWaiting = false;
    ASSERT_TRUE(runUntil([&] {
        if (variable(2) == 7 && CurrentDownload.Running && CurrentDownload.OutputText == "Downloads/")
            wentOnWhileWaiting = true;
        return variable(0) == 1;
    }));
    EXPECT_FALSE(wentOnWhileWaiting);
    // Without the wait the script went on in the frame the second download began.
    EXPECT_TRUE(CurrentDownload.Running);
    EXPECT_EQ(variable(3), 8);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(folder_.Read("Downloads/data.dat"), std::string(20 * 1024, 'd'));
    EXPECT_EQ(folder_.Read("Again/copy.dat"), std::string(20 * 1024, 'd'));
    EXPECT_EQ(SystemState.MainInterpreter.waitDownload, 0);
    EXPECT_FALSE(temporaryFilesLeft());
    EXPECT_EQ(errorLog(), "");
}

TEST_F(DownloadCommand, TextGoesIntoTheCommonEventsOwnString) {
    start(false, {AutoRunCommonEvent({
                     Download(kTextOnly | kWait, CommonSelf(5), {server_.Url("/hello.txt"), ""}),
                     SetVar(Var(0), 1),
                 })});
    ASSERT_TRUE(runUntil([] { return variable(0) == 1; }));
    // Common event 1's self string 5, whatever event reads it later.
    EXPECT_EQ(Variables.GetVariableString(15000105), "hello from the server");
    EXPECT_FALSE(folder_.Exists("hello.txt"));
}

TEST_F(DownloadCommand, CodesInTheUrlAndInTheReceivedTextAreExpanded) {
    server_.Route("/codes.txt", {200, "value \\v[1], own \\cself[0]"});
    start(false, {AutoRunCommonEvent({
                     SetVar(Var(1), 5),
                     SetVar(CommonSelf(0), 9),
                     Download(kTextOnly | kWait, StrVar(2), {server_.Url("/codes.txt?n=\\v[1]"), ""}),
                     SetVar(Var(0), 1),
                 })});
    ASSERT_TRUE(runUntil([] { return variable(0) == 1; }));
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0].target, "/codes.txt?n=5");
    // Expanded for the event that started the download, on the main thread.
    EXPECT_EQ(Variables.GetVariableString(StrVar(2)), "value 5, own 9");
}

TEST_F(DownloadCommand, PostsEncodeTheQueryAndTheBody) {
    start(false, {AutoRunCommonEvent({
                     DownloadWithOptions(kTextOnly | kWait, 0, kEncodeQuery | kPost | kEncodeBody,
                                         {server_.Url("/form?q=a b"), "", "x=1 2&y=あ"}),
                     // A post without its third text is a GET.
                     DownloadWithOptions(kTextOnly | kWait, 0, kPost, {server_.Url("/form"), ""}),
                     SetVar(Var(0), 1),
                 })});
    ASSERT_TRUE(runUntil([] { return variable(0) == 1; }));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/form?q=a+b");
    // The body goes in the game's code page, then form-encoded.
    EXPECT_EQ(requests[0].body, "x=1+2&y=%82%A0");
    EXPECT_EQ(requests[1].method, "GET");
}

TEST_F(DownloadCommand, RefusesWithItsReports) {
    start(false, {AutoRunCommonEvent({
                     // Targets -1 and -4 do nothing at all.
                     Download(0, -1, {server_.Url("/hello.txt"), ""}),
                     Download(0, -4, {server_.Url("/hello.txt"), "../"}),
                     Download(0, 0, {server_.Url("/hello.txt"), "../outside/"}),
                     Download(0, 0, {server_.Url("/files/data.dat"), ""}),
                     // One transfer at a time; the report leaves out the query.
                     Download(kWait, 0, {server_.Url("/hello.txt?key=secret"), ""}),
                     SetVar(Var(0), 1),
                 })});
    ASSERT_TRUE(runUntil([] { return variable(0) == 1; }));
    EXPECT_EQ(SystemState.MainInterpreter.waitDownload, 0);
    ASSERT_TRUE(runUntilIdle());
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/files/data.dat");
    const std::string log = errorLog();
    EXPECT_NE(log.find("Error: No file output/reading outside the game folder."), std::string::npos);
    // The refused name is the report's second line.
    EXPECT_NE(log.find("be used)\r\n../outside/\r\nProcess mark:"), std::string::npos) << log;
    EXPECT_NE(log.find("Internet connection is not saved, cannot access URL"), std::string::npos);
    EXPECT_NE(log.find(server_.Url("/hello.txt")), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

TEST_F(DownloadCommand, AnInterpreterThatGoesAwayWhileItWaitsIsNotWrittenTo) {
    start();
    auto waiting = std::make_unique<Game_EventInterpreter>();
    ASSERT_TRUE(
        StartDownload(server_.Url("/files/data.dat"), "", true, 0, &waiting->waitDownload, false, "", false));
    EXPECT_EQ(waiting->waitDownload, 1);
    waiting.reset();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(CurrentDownload.Result, 1);
}
