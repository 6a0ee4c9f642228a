// The real program against a loopback server of the test's own: the login at start-up with
// the stored token, then the demo's notice request and the codecs from a script.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "core/scratch_folder.h"
#include "core/value/zf_block.h"
#include "desktop.h"
#include "game_run.h"
#include "platform/local_memory.h"
#include "platform/net/tls_test_server.h"
#include "probe_game.h"

namespace {

std::string HexValue(const void* data, DWORD size) {
  std::string text = "hex:";
  for (DWORD i = 0; i < size; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%s%02x", i ? "," : "", static_cast<const unsigned char*>(data)[i]);
    text += byte;
  }
  return text;
}

// A player who allows the network and stored alice's login, whose token is in the secret file
// of the settings folder (no keyring); `extra` adds settings lines.
void PrepareLoggedInPlayer(GameRun& run, const TlsTestServer& server, const std::string& extra) {
  run.env = "DBUS_SESSION_BUS_ADDRESS= ";
  const char account[] = "username=alice";
  DWORD blockSize = 0;
  void* block = CompressBlock(account, 6, sizeof account, &blockSize);
  ASSERT_NE(block, nullptr);
  run.WriteSettings("\"ConnectNetwork\"=dword:00000001\n\"GameServer\"=\"" + server.Base() +
                    "\"\n\"GameServerCA\"=\"" + server.caFile() + "\"\n\"UserAccount\"=" +
                    HexValue(block, blockSize) + "\n" + extra);
  LocalFree(block);
  const std::string secret = (run.home / "config/PellumorWorks/Vostrel/login.secret").string();
  std::ofstream(secret) << "alice\t127.0.0.1\ttok-3f9a\n";
  ::chmod(secret.c_str(), 0600);
}

// The probe waits for the login (its own frames, however long the machine takes), then runs
// the demo's notice label and the script functions.
constexpr const char* kProbe = R"(define_labels("start", { top = function()
    while not IsLogin() do wait() end
    print("probe: login", _GetLoginParam("nickname"), tostring(_GetLoginParam("token")))
    call("online", "news")
    print("probe: refused", "[" .. _RequestGameServer("../login.html", "") .. "]")
    print("probe: codec", _EncodeBase64("abc", false), _EncodeBase64("\251\255", true), _UrlEncode("a b;"))
    _QuitGame(true)
  end })
)";

TEST(OnlineRun, TheStoredTokenLogsInAtStartAndScriptsAskTheServer) {
  ScratchFolder scratch;
  TlsTestServer server(scratch.path() / "server");
  GameRun run{scratch.path() / "run"};
  PrepareLoggedInPlayer(run, server, "\"AutoUpdate\"=dword:00000000\n");

  const std::string log = run.RunForLog(MakeProbeGame(run.home / "game", kProbe) + " --frames 200000");
  EXPECT_EQ(FirstMissing(log, {"probe: login\tAlice\tnil\r\n", "online: logged in\tAlice\ttrue\r\n",
                               "online: notice\t100 info.txt | query=product=Vostrel&type=release&major=",
                               "&name=Alice | authorized=1 | \r\n", "probe: refused\t[]\r\n",
                               "probe: codec\tYWJj\t%2b%2f8=\ta%20b%3B\r\n"}),
            "")
      << log;
  EXPECT_NE(log.find("_RequestGameServer: error: not a server endpoint \"../login.html\""), std::string::npos);
  const std::string requests = server.Requests();
  EXPECT_NE(requests.find("GET /login.html?product=Vostrel"), std::string::npos) << requests;
  EXPECT_EQ(requests.find("password"), std::string::npos);
}

// A server that takes the request and never answers holds no frame: the label that asks waits
// frame after frame (here in a coroutine of its own, resumed by coroutine.resume, while the
// probe counts the frames), and the game quits while the request is still open, cancelling it.
// Inside pcall a label cannot wait: the call fails and nothing is sent.
constexpr const char* kSilentProbe = R"(define_labels("start", { top = function()
    while not IsLogin() do wait() end
    print("probe: in pcall", pcall(_RequestGameServer, "ranking.txt", ""))
    local asking = coroutine.create(function() return _RequestGameServer("notice.txt", "silent=1") end)
    local frames = 0
    while true do
      local ok, reply = coroutine.resume(asking)
      if coroutine.status(asking) == "dead" then print("probe: answered", ok, reply) break end
      frames = frames + 1
      if frames == 30 then print("probe: 30 frames while the server is silent") end
      wait()
    end
    _QuitGame(true)
  end })
)";

TEST(OnlineRun, AServerThatNeverAnswersHoldsNoFrame) {
  ScratchFolder scratch;
  TlsTestServer server(scratch.path() / "server");
  GameRun run{scratch.path() / "run"};
  PrepareLoggedInPlayer(run, server, "\"AutoUpdate\"=dword:00000000\n");
  // Frames go on while the request waits; the game runs on until the server has the request
  // (a busy machine may take longer than 30 frames to connect), then the test ends it.
  const std::string notice = "GET /Vostrel/notice.txt?product=Vostrel";
  bool counted = false, asked = false;
  {
    BackgroundGame game(run, MakeProbeGame(run.home / "game", kSilentProbe) + " --frames 200000");
    counted = WaitForText(run.LogPath(), "probe: 30 frames while the server is silent", 100);
    for (int i = 0; i < 1200 && counted && !asked; ++i) {
      asked = server.Requests().find(notice) != std::string::npos;
      if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  const std::string log = run.Log();
  EXPECT_TRUE(counted) << log;
  EXPECT_EQ(FirstMissing(log, {"probe: in pcall\tfalse\tattempt to yield across metamethod/C-call boundary\r\n",
                               "probe: 30 frames while the server is silent\r\n"}),
            "")
      << log;
  EXPECT_EQ(server.Requests().find("ranking.txt"), std::string::npos) << server.Requests();
  EXPECT_EQ(log.find("probe: answered"), std::string::npos) << log;
  EXPECT_TRUE(asked) << server.Requests();
}

// The demo's notice allows posting once the player is logged in; Ctrl+PrintScreen (pressed
// every few frames, as the login's frames vary) then saves a screenshot and opens the posting
// dialog, which asks the server for its rules. A run without a display shows no dialog, and
// an automated run never checks for an update, even with "AutoUpdate" on.
constexpr const char* kPostProbe = R"(define_labels("start", { top = function()
    while not IsLogin() do wait() end
    call("online", "news")
    print("probe: posting allowed", tostring(_GetSystemFlag(13)))
    wait(40)
    _QuitGame(true)
  end })
)";

TEST(OnlineRun, CtrlPrintScreenReachesThePostingDialogOnceTheDemoAllowsPosting) {
  ScratchFolder scratch;
  TlsTestServer server(scratch.path() / "server");
  GameRun run{scratch.path() / "run"};
  PrepareLoggedInPlayer(run, server,
                        "\"AutoUpdate\"=dword:00000001\n\"UpdateServer\"=\"" + server.Url("update/") +
                            "\"\n\"UpdateServerCA\"=\"" + server.caFile() + "\"\n");
  const std::string input = (run.home / "input.txt").string();
  {
    std::ofstream keys(input);
    for (int frame = 10; frame < 4000; frame += 10)
      keys << frame << " key LCONTROL down\n" << frame + 1 << " key SYSRQ down\n" << frame + 2 << " key SYSRQ up\n"
           << frame + 3 << " key LCONTROL up\n";
  }

  const std::string log =
      run.RunForLog(MakeProbeGame(run.home / "game", kPostProbe) + " --frames 200000 --input " + input);
  EXPECT_EQ(FirstMissing(log, {"probe: posting allowed\ttrue\r\n",
                               "Dialog: no display; \"" + Cp932(u"スクリーンショットの投稿") + "\" closed"}),
            "")
      << log;
  const std::string requests = server.Requests();
  EXPECT_NE(requests.find("GET /ss_regulation.php?product=Vostrel"), std::string::npos) << requests;
  EXPECT_NE(requests.find("Authorization: Bearer tok-3f9a"), std::string::npos);
  EXPECT_EQ(requests.find("/update/"), std::string::npos) << "an automated run never asks for an update";
}

// On a display (Xvfb) a player can answer, so the start-up asks the update server, before the
// game starts; the server has no update, so nothing is shown and the probe quits at once.
// Skipped where Xvfb is missing.
TEST(OnlineRun, AStartOnADisplayChecksForAnUpdate) {
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", false);
  ASSERT_TRUE(desktop.Ready()) << "the X server did not start";
  TlsTestServer server(scratch.path() / "server");
  GameRun run{scratch.path() / "run", "SDL_VIDEODRIVER=x11 DISPLAY=" + desktop.Display() + " "};
  run.WriteSettings("\"ConnectNetwork\"=dword:00000001\n\"AutoUpdate\"=dword:00000001\n\"UpdateServer\"=\"" +
                    server.Url("update/") + "\"\n\"UpdateServerCA\"=\"" + server.caFile() + "\"\n");
  const std::string args = MakeProbeGame(run.home / "game", R"(define_labels("start", { top = function()
      _QuitGame(true)
    end }))");
  const std::string pid = (run.home / "game.pid").string();
  std::system(("timeout -s KILL 120 env " + run.Command(args) + " & echo $! >" + pid).c_str());
  const bool asked = WaitForText(scratch.path() / "server/requests.log", "GET /update/?product=Vostrel", 90);
  // The game goes on and quits by itself; should a dialog of the start wait for a player, it
  // is stopped.
  const std::string game = std::to_string(std::atoi(ScratchFolder::Read(pid).c_str()));
  for (int i = 0; i < 600 && std::system(("kill -0 " + game + " 2>/dev/null").c_str()) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::system(("kill -TERM " + game + " 2>/dev/null").c_str());  // timeout passes it on to the game
  EXPECT_TRUE(asked) << server.Requests() << run.Report();
  EXPECT_NE(server.Requests().find("&type=release&major="), std::string::npos);
  EXPECT_EQ(run.Log().find("Connect failed"), std::string::npos) << run.Report();
}

}  // namespace
