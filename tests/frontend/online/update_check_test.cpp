// The update check against a loopback server of the test's own, with update lists signed by a
// key the test makes: which lists count, the names files may have, and the download dialog
// driven in the player's place (progress across files, cancelling, refused sizes, digests).
#include "frontend/online/update_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/registry.h"
#include "core/settings_fixture.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/online/update_download.h"
#include "frontend/online/update_manifest.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/net/signature.h"
#include "platform/net/tls_test_server.h"

namespace {

namespace fs = std::filesystem;

// An Ed25519 key made for the test by the openssl tool; its private half never leaves the
// test's folder.
class TestSigner {
 public:
  // Makes the key pair with the openssl tool and keeps the raw public key, the form in which the
  // manifest reader is given it. The folder must exist before openssl writes to it.
  explicit TestSigner(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder);
    key_ = (folder / "signing.pem").string();
    const std::string der = (folder / "public.der").string();
    Run("openssl genpkey -algorithm ed25519 -out '" + key_ + "'");
    Run("openssl pkey -in '" + key_ + "' -pubout -outform DER -out '" + der + "'");
    const std::string bytes = ScratchFolder::Read(der);
    // The DER form of an Ed25519 public key is 44 bytes, a 12-byte header and then the 32 raw key
    // bytes, so the tail is the key. With shorter output publicKey_ stays empty.
    if (bytes.size() >= 32) publicKey_ = bytes.substr(bytes.size() - 32);
  }
  const std::string& PublicKey() const { return publicKey_; }

  // The text followed by its signature line.
  std::string Sign(const std::string& text) const {
    // The signature covers the bytes of text exactly as passed, so changing one of them afterwards
    // breaks it. The text has to end with a newline, or the signature would run on in its last
    // line.
    const std::string message = (folder_ / "message").string(), signature = (folder_ / "signature").string();
    ScratchFolder::Write(message, text);
    Run("openssl pkeyutl -sign -inkey '" + key_ + "' -rawin -in '" + message + "' -out '" + signature + "'");
    std::string hex;
    // The bytes are read as unsigned char because a negative value would index outside kDigits. An
    // Ed25519 signature of 64 bytes becomes 128 hex digits.
    for (unsigned char c : ScratchFolder::Read(signature)) {
      static const char kDigits[] = "0123456789abcdef";
      hex += kDigits[c >> 4];
      hex += kDigits[c & 15];
    }
    return text + "signature=" + hex + "\n";
  }

 private:
  // ASSERT_EQ needs a function that returns void, and on failure it leaves only this one: the
  // caller carries on, with the test already marked as failed.
  static void Run(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
  }
  fs::path folder_;
  std::string key_, publicKey_;
};

// Gives the digest in the hex form that the sha256= lines of an update list carry.
std::string Sha256Of(const std::string& data) {
  platform::Sha256 digest;
  digest.Update(data);
  return digest.HexDigest();
}

// A good name is one plain path component. A leading dot and ".." are refused even within a longer
// name, and "%2e%2e" fails because the percent sign is outside the allowed characters.
TEST(UpdateManifest, DownloadNamesKeepToTheirCharacters) {
  for (const char* good : {"setup.bin", "Vostrel-1.06_b.tar.gz", "A"}) EXPECT_TRUE(IsSafeDownloadName(good)) << good;
  for (const char* bad : {"", ".", "..", "../x", "a\\b", "a/b", "setup.bin\r", ".hidden", "a..b", "sp ace",
                          "%2e%2e", "\x82\xa0.bin"})
    EXPECT_FALSE(IsSafeDownloadName(bad)) << bad;
  // The query and fragment are cut off before the last path segment is taken. An address ending in
  // a slash gives an empty name, which IsSafeDownloadName refuses.
  EXPECT_EQ(UrlFileName("https://h/dir/setup.bin?x=1#y"), "setup.bin");
  EXPECT_EQ(UrlFileName("https://h/dir/"), "");
}

// Revision 1 is 'a' and 2 is 'b', while 0 leaves a space where the letter would be. The minor
// number is padded to two digits, so 1 and 5 show as 1.05.
TEST(UpdateManifest, TheTitleShowsTheRevisionAsALetter) {
  struct Case {
    int revision;
    const char* title;
  } cases[] = {{0, "Vostrel ver.1.05 "}, {2, "Vostrel ver.1.05b"}, {1, "Vostrel ver.1.05a"}};
  for (const Case& c : cases) {
    UpdateManifest manifest;
    manifest.name = "Vostrel";
    manifest.major = 1;
    manifest.minor = 5;
    manifest.revision = c.revision;
    EXPECT_EQ(UpdateTitle(manifest), c.title);
  }
}

// signer_ holds the key the reader is told to accept, and other_ makes signatures that are valid
// but by a foreign key. Each needs its own folder because both use the same file names.
class UpdateManifestTest : public SettingsFixture {
 protected:
  TestSigner signer_{folder_.path() / "signer"};
  TestSigner other_{folder_.path() / "other"};
};

TEST_F(UpdateManifestTest, OnlyANewerBuildThanTheRunningOneIsOffered) {
  VS_FIXEDFILEINFO running;
  // The major number sits in the high word and the minor in the low word of MS, the revision in
  // the high word of LS.
  running.dwProductVersionMS = (1u << 16) | 5u;  // 1.05b
  running.dwProductVersionLS = 2u << 16;
  struct Case {
    int major, minor, revision;
    bool newer;
  } cases[] = {
      {1, 5, 3, true},  {1, 6, 0, true},  {2, 0, 0, true},    {1, 5, 2, false},
      {1, 5, 1, false}, {1, 4, 9, false}, {0, 99, 9, false}, {-1, 0, 0, false},
  };
  // Major decides first, then minor, then revision: 2.0.0 is newer than 1.5.2 although its last
  // two numbers are smaller, and 0.99.9 is older although its are larger. The -1 must be compared
  // as a signed number, or it would count as huge.
  for (const Case& c : cases) {
    UpdateManifest manifest;
    manifest.major = c.major;
    manifest.minor = c.minor;
    manifest.revision = c.revision;
    // The log keeps growing over the cases, so each search starts at the length it had before the
    // call.
    const std::size_t before = LogText().size();
    EXPECT_EQ(NewerThanRunning(manifest, &running), c.newer) << c.major << "." << c.minor << "." << c.revision;
    EXPECT_EQ(LogText().find("is not newer than the running ver.1.05b", before) != std::string::npos, !c.newer)
        << c.major << "." << c.minor << "." << c.revision;
  }
  UpdateManifest any;
  EXPECT_TRUE(NewerThanRunning(any, nullptr)) << "without version information";
}

TEST_F(UpdateManifestTest, OnlyASignedWellFormedListOffersAnUpdate) {
  const std::string digest(64, 'a');
  // Each file= line is followed by its own sha256= line, and exec must name one of the files. Only
  // the list is read here and nothing is downloaded, so a made-up digest of the right length will
  // do.
  const std::string body = "major=1\nminor=5\nrevision=2\nfile=https://h/u/setup.bin\nsha256=" + digest +
                           "\nfile=https://h/u/data.pak\nsha256=" + digest + "\nexec=setup.bin\n";
  const std::string good = signer_.Sign("101 update\nname=Vostrel\n" + body);
  const std::optional<UpdateManifest> manifest = ReadUpdateManifest(good, signer_.PublicKey());
  ASSERT_TRUE(manifest);
  EXPECT_EQ(UpdateTitle(*manifest), "Vostrel ver.1.05b");
  ASSERT_EQ(manifest->files.size(), 2u);
  EXPECT_EQ(manifest->files[0].name, "setup.bin");
  EXPECT_EQ(manifest->files[1].url, "https://h/u/data.pak");
  EXPECT_EQ(manifest->exec, "setup.bin");

  // The replacement has the same length and still reads as a valid version, so the signature is
  // the only thing that can give the change away.
  std::string tampered = good;
  tampered.replace(tampered.find("minor=5"), 7, "minor=6");
  // The lists from "traversal" on carry a good signature, which shows that a signed list is still
  // checked for its content. The reply "0" has no signature and yet logs nothing, since it offers
  // no update. In "trailing CR" the carriage return stays part of the file name and is refused
  // with it.
  struct Case {
    const char* name;
    std::string reply;
    const char* log;  // what the log says, null: nothing
  } cases[] = {
      {"no update", signer_.Sign("100 none\n"), nullptr},
      {"code 0", "0\n", nullptr},
      {"unsigned", "101 update\nname=Vostrel\n" + body, "the update list is not signed"},
      {"tampered", tampered, "signature does not match"},
      {"signed by another key", other_.Sign("101 update\nname=Vostrel\n" + body), "signature does not match"},
      {"traversal", signer_.Sign("101 u\nname=V\nfile=https://h/u/x\nsha256=" + digest + "\nexec=../x\n"),
       "outside [A-Za-z0-9._-] \"../x\""},
      {"backslash", signer_.Sign("101 u\nname=V\nfile=https://h/u/a\\b\nsha256=" + digest + "\nexec=a\\b\n"),
       "outside [A-Za-z0-9._-] \"a\\b\""},
      {"trailing CR", signer_.Sign("101 u\r\nname=V\r\nfile=https://h/u/x\r\nsha256=" + digest + "\nexec=x\n"),
       "outside [A-Za-z0-9._-] \"x\r\""},
      {"a file without its digest", signer_.Sign("101 u\nname=V\nfile=https://h/u/x\nexec=x\n"),
       "not one SHA-256 per file"},
      {"installer not downloaded", signer_.Sign("101 u\nname=V\nfile=https://h/u/x\nsha256=" + digest + "\nexec=y\n"),
       "the installer is not among the files"},
      {"no exec", signer_.Sign("101 u\nname=V\nfile=https://h/u/x\nsha256=" + digest + "\n"), "lacks"},
  };
  for (const Case& c : cases) {
    const std::size_t before = LogText().size();
    EXPECT_FALSE(ReadUpdateManifest(c.reply, signer_.PublicKey())) << c.name;
    const std::string log = LogText().substr(before);
    // A null log means that the reply is an ordinary "no update", which must not leave any
    // "update:" line behind.
    if (c.log)
      EXPECT_NE(log.find(c.log), std::string::npos) << c.name << ": " << log;
    else
      EXPECT_EQ(log.find("update:"), std::string::npos) << c.name << ": " << log;
  }
}

// The update server's stand-in and the player's answers: message boxes are answered by
// `answer` (and recorded), the download dialog is driven by `drive`.
class UpdateCheckTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    // TMPDIR is pointed into the scratch folder, which must already exist, so that temporary files
    // stay within the fixture. Whether it was set at all is remembered, because TearDown has to
    // tell an unset variable from an empty one.
    const char* tmp = std::getenv("TMPDIR");
    hadTmp_ = tmp != nullptr;
    savedTmp_ = tmp ? tmp : "";
    fs::create_directories(folder_.path() / "tmp");
    ::setenv("TMPDIR", (folder_.path() / "tmp").c_str(), 1);
    WriteText("UpdateServer", server_.Url("update/"));
    WriteText("UpdateServerCA", server_.caFile());
    // Lists are verified against the test's own key, so whatever signer_ signs counts as coming
    // from the update server.
    SetUpdatePublicKey(signer_.PublicKey());
    // Without an answer from the test, a box gets the default for its buttons.
    previousBox_ = platform::SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
      boxes_.push_back(box);
      return answer ? answer(box) : platform::DefaultMessageBoxAnswer(box.flags);
    });
    // The final Tick runs the dialog to its end after drive returns, so drive need only script the
    // part a test cares about and may be empty.
    previousDriver_ = platform::SetTabbedDialogDriver([this](platform::TabbedDialogSession& session) {
      ++dialogs_;
      caption_ = session.Dialog().caption;
      if (drive) drive(session);
      Tick(session, nullptr);
    });
  }
  // The hooks capture this fixture and have to be replaced before it goes away. This also removes
  // a driver that a test installed itself.
  void TearDown() override {
    platform::SetTabbedDialogDriver(previousDriver_);
    platform::SetMessageBoxAnswerer(previousBox_);
    SetUpdatePublicKey("");
    if (hadTmp_)
      ::setenv("TMPDIR", savedTmp_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    SettingsFixture::TearDown();
  }
  static void WriteText(const char* name, const std::string& value) {
    ASSERT_TRUE(WriteRegistryValue("main", name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1)));
  }

  // Ticks the dialog's timers, as its window does, until `until` holds (true) or the dialog
  // ends (false). The worker answers at the loopback server's pace: no clock is asserted.
  static bool Tick(platform::TabbedDialogSession& session, const std::function<bool(platform::DialogPage&)>& until) {
    // With a sleep of 1 ms a round, 240000 rounds give the worker at least four minutes, after
    // which a hung download fails the test instead of blocking it.
    for (int i = 0; i < 240000 && !session.Closed(); ++i) {
      session.Page()->Tick();
      // The tick itself may end the dialog, and the condition must not be asked of a closed one.
      if (session.Closed()) break;
      if (until && until(session.Page()->Controls())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // False also means that the rounds ran out. With a null condition it is the only result.
    return false;
  }

  // An update of these files (name, content, how the server serves it: "", "hold/",
  // "nolength/"), signed.
  struct Served {
    std::string name, content, mode;
    // A digest given here goes into the list as it stands, which is how a test makes a list whose
    // signature is good but whose file does not match.
    std::string digest;  // empty: the content's
  };
  // The first file becomes the installer, so files must not be empty. Version 1.06 has to be newer
  // than the running build, or the check turns the list down before asking the player.
  void Offer(const std::vector<Served>& files) {
    std::string list = "101 update\nname=Vostrel\nmajor=1\nminor=6\nrevision=0\n";
    for (const Served& f : files) {
      // The mode is only a prefix in the address: "hold/data.pak" is served from the same stored
      // "data.pak".
      server_.Serve(f.name, f.content);
      list += "file=" + server_.Url("static/" + f.mode + f.name) + "\nsha256=" +
              (f.digest.empty() ? Sha256Of(f.content) : f.digest) + "\n";
    }
    list += "exec=" + files.front().name + "\n";
    server_.Serve("manifest.txt", signer_.Sign(list));
  }
  std::string Downloaded(const std::string& name) const { return ScratchFolder::Read(UpdateDownloadFolder() + name); }
  bool Exists(const std::string& name) const { return fs::exists(UpdateDownloadFolder() + name); }
  // The needle is converted because the recorded box texts are in CP932, not UTF-8.
  bool Told(const char* utf8) const {
    for (const MessageBoxRequest& box : boxes_)
      if (box.text.find(Sjis(utf8)) != std::string::npos) return true;
    return false;
  }
  static int YesTo(const MessageBoxRequest& box) { return box.flags & MB_YESNO ? IDYES : IDOK; }

  TlsTestServer server_{folder_.path() / "server"};
  TestSigner signer_{folder_.path() / "signer"};
  // Both are read at the time of each call, so a test can change them between checks, or even
  // while the dialog is open.
  std::function<int(const MessageBoxRequest&)> answer;
  std::function<void(platform::TabbedDialogSession&)> drive;
  std::vector<MessageBoxRequest> boxes_;
  int dialogs_ = 0;
  std::string caption_;

 private:
  platform::MessageBoxAnswerer previousBox_;
  platform::TabbedDialogDriver previousDriver_;
  std::string savedTmp_;
  bool hadTmp_ = false;
};

TEST_F(UpdateCheckTest, OnlyASignedListIsOfferedToThePlayer) {
  Offer({{"setup.bin", "INSTALLER", ""}});
  // The signed list is read back from the folder the server serves, so the other cases are made
  // from the very bytes the client would receive.
  const std::string signedList = ScratchFolder::Read((folder_.path() / "server/static/manifest.txt").string());
  std::string tampered = signedList;
  tampered.replace(tampered.find("minor=6"), 7, "minor=7");
  struct Case {
    const char* name;
    std::string list;
    bool asked;
    const char* log;
  } cases[] = {
      {"signed", signedList, true, nullptr},
      {"unsigned", signedList.substr(0, signedList.find("signature=")), false, "the update list is not signed"},
      {"tampered", tampered, false, "signature does not match"},
  };
  for (const Case& c : cases) {
    server_.Serve("manifest.txt", c.list);
    boxes_.clear();
    const std::size_t before = LogText().size();
    // The player declines. CheckForUpdate then returns false for a good list too, so the boxes and
    // the log are what tell the cases apart.
    answer = [](const MessageBoxRequest&) { return IDNO; };
    EXPECT_FALSE(CheckForUpdate(nullptr)) << c.name;
    // A good list brings two boxes: the offer and, after the refusal, the hint that the check can
    // be turned off in the settings.
    ASSERT_EQ(boxes_.size(), c.asked ? 2u : 0u) << c.name;
    if (c.asked) {
      // The title ends with a space in place of a revision letter and the message starts with one,
      // so two spaces meet here.
      EXPECT_EQ(boxes_[0].text, std::string("Vostrel ver.1.06 ") + Sjis(" が見つかりました。\nアップデートを行いますか？"));
      EXPECT_EQ(boxes_[0].flags, MB_YESNO | MB_ICONQUESTION);
      EXPECT_TRUE(Told("環境設定でアップデートのチェックを行わないようにすることが出来ます。"));
    }
    if (c.log) {
      EXPECT_NE(LogText().find(c.log, before), std::string::npos) << c.name;
    }
  }
  EXPECT_EQ(dialogs_, 0);
  const std::string requests = server_.Requests();
  EXPECT_NE(requests.find("GET /update/?product=Vostrel&type=release&major="), std::string::npos) << requests;
  EXPECT_EQ(requests.find("/static/"), std::string::npos) << "nothing is downloaded without the player";

  // A server that cannot be trusted is no update either, logged.
  WriteText("UpdateServerCA", server_.otherCaFile());
  boxes_.clear();
  EXPECT_FALSE(CheckForUpdate(nullptr));
  EXPECT_TRUE(boxes_.empty());
  // The 0 stands where an HTTP status would be: the connection failed before there was a reply.
  EXPECT_NE(LogText().find("Connect failed(0) : " + server_.Url("update/")), std::string::npos);
}

// A valid update is on offer all the same, so the missing registry value is the only reason for
// nothing being asked.
TEST_F(UpdateCheckTest, WithoutAServerSetNothingIsSent) {
  Offer({{"setup.bin", "INSTALLER", ""}});
  ASSERT_TRUE(DeleteRegistryValue("main", "UpdateServer"));
  const std::size_t before = LogText().size();
  EXPECT_FALSE(CheckForUpdate(nullptr));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(server_.Requests().find("GET "), std::string::npos) << server_.Requests();
  EXPECT_NE(LogText().find("update: no update server is set (\"UpdateServer\"); nothing is asked", before),
            std::string::npos)
      << LogText().substr(before);
}

TEST_F(UpdateCheckTest, AListNotNewerThanTheRunningBuildIsRefused) {
  const VS_FIXEDFILEINFO* info = GetModuleVersionInfo();
  ASSERT_NE(info, nullptr);
  // The lists are built around the version of the running program, so this test goes on working
  // when that version changes.
  const int major = HIWORD(info->dwProductVersionMS), minor = LOWORD(info->dwProductVersionMS),
            revision = HIWORD(info->dwProductVersionLS);
  server_.Serve("setup.bin", "INSTALLER");
  const std::string files = "file=" + server_.Url("static/setup.bin") + "\nsha256=" + Sha256Of("INSTALLER") +
                            "\nexec=setup.bin\n";
  auto list = [&](int ma, int mi, int re) {
    return signer_.Sign("101 update\nname=Vostrel\nmajor=" + std::to_string(ma) + "\nminor=" + std::to_string(mi) +
                        "\nrevision=" + std::to_string(re) + "\n" + files);
  };
  // The older build has minor 99 and revision 9, which must not outweigh its lower major number.
  // The newer one is a single revision ahead, the smallest step that counts.
  struct Case {
    const char* name;
    std::string list;
    bool asked;
  } cases[] = {
      {"the running build", list(major, minor, revision), false},
      {"an older build", list(major - 1, 99, 9), false},
      {"a newer revision", list(major, minor, revision + 1), true},
  };
  for (const Case& c : cases) {
    server_.Serve("manifest.txt", c.list);
    boxes_.clear();
    answer = [](const MessageBoxRequest&) { return IDNO; };
    const std::size_t before = LogText().size();
    EXPECT_FALSE(CheckForUpdate(nullptr)) << c.name;
    EXPECT_EQ(!boxes_.empty(), c.asked) << c.name;
    EXPECT_EQ(LogText().find("is not newer than the running ver.", before) != std::string::npos, !c.asked)
        << c.name << LogText().substr(before);
  }
  EXPECT_EQ(server_.Requests().find("/static/"), std::string::npos) << "nothing is downloaded";
}

TEST_F(UpdateCheckTest, TwoFilesDownloadInReplyOrderWithTheProgressAcrossBoth) {
  // The sizes add up to 3000 bytes. With the first file done and the second held at its half, 1000
  // + 1000 of 3000 bytes are there, which makes 666 on a bar that runs to 1000.
  const std::string first(1000, 'A'), second(2000, 'B');
  Offer({{"setup.bin", first, ""}, {"data.pak", second, "hold/"}});
  answer = YesTo;
  // The second file is held at its half: 2000 of 3000 bytes, 66.6%.
  const std::string held = std::string("data.pak") + Sjis(" をダウンロードしています(1000byte/1KB)\n66.6% 完了しました。");
  // The total size is cut to whole kilobytes, so 2000 bytes show as 1KB, and 666 thousandths show
  // as 66.6%.
  EXPECT_EQ(held, DownloadProgressText("data.pak", 1000, 2000, 666));
  bool heldShown = false;
  drive = [&](platform::TabbedDialogSession& session) {
    EXPECT_EQ(session.Page()->Controls().RangeHigh(kDownloadProgress), 1000);
    // Bar and text must agree in the same tick, so a bar that runs ahead of its text does not
    // pass.
    heldShown = Tick(session, [&](platform::DialogPage& page) {
      return page.Position(kDownloadProgress) == 666 && page.Text(kDownloadText) == held;
    });
    // The release comes whether or not the state was seen, since otherwise the server would go on
    // holding the transfer that the dialog waits for.
    server_.Release();
  };
  EXPECT_TRUE(CheckForUpdate(nullptr));
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(caption_, std::string("Vostrel ver.1.06 ") + Sjis(" をダウンロードしています..."));
  EXPECT_TRUE(heldShown);
  EXPECT_EQ(Downloaded("setup.bin"), first);
  EXPECT_EQ(Downloaded("data.pak"), second);

  const std::string requests = server_.Requests();
  // Positions in the request log give the order. The HEAD for the second file comes before the GET
  // for the first because the progress needs the total size from the start.
  const std::size_t a = requests.find("GET /static/setup.bin"), b = requests.find("GET /static/hold/data.pak");
  ASSERT_NE(a, std::string::npos) << requests;
  ASSERT_NE(b, std::string::npos) << requests;
  EXPECT_LT(a, b);
  EXPECT_LT(requests.find("HEAD /static/hold/data.pak"), a) << "both sizes are asked first";

  // Nothing downloaded is run: the player is told where the installer is.
  EXPECT_TRUE(Told("をダウンロードしました。"));
  EXPECT_NE(boxes_.back().text.find(UpdateDownloadFolder() + "setup.bin"), std::string::npos) << boxes_.back().text;
  struct stat info {};
  // The folder is open to its owner alone, and the mask 0111 covers the execute bits of owner,
  // group and others.
  ASSERT_EQ(::stat(UpdateDownloadFolder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((UpdateDownloadFolder() + "setup.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0111, 0u) << "no download is executable";

  // The next check starts by deleting them (folders stay).
  fs::create_directories(UpdateDownloadFolder() + "keep");
  // The old downloads go even though this reply offers no update, so the deletion does not depend
  // on a new one being accepted.
  server_.Serve("manifest.txt", "100 none\n");
  EXPECT_FALSE(CheckForUpdate(nullptr));
  EXPECT_FALSE(Exists("setup.bin"));
  EXPECT_FALSE(Exists("data.pak"));
  EXPECT_TRUE(Exists("keep"));
}

TEST_F(UpdateCheckTest, CancellingDuringTheSecondFileDeletesBothAndEndsWith3) {
  Offer({{"setup.bin", std::string(1000, 'A'), ""}, {"data.pak", std::string(2000, 'B'), "hold/"}});
  bool bothThere = false;
  int result = -1;
  // This replaces the fixture's driver because the test needs the session's result, which can only
  // be read after the dialog has ended.
  platform::SetTabbedDialogDriver([&](platform::TabbedDialogSession& session) {
    // At 666 the first file is complete and the second is held at its half. The server is not
    // released, so cancelling has to break off a transfer that is still under way.
    Tick(session, [](platform::DialogPage& page) { return page.Position(kDownloadProgress) == 666; });
    bothThere = Exists("setup.bin") && Exists("data.pak");
    answer = YesTo;
    session.Cancel();  // Escape presses the cancel button
    EXPECT_TRUE(Told("アップデートを中断しますか？"));
    // Cancelling does not close the dialog at once in every case, so the ticks go on until it has
    // ended and the result is set.
    Tick(session, nullptr);
    result = session.Result();
  });
  // This must be set before the check starts, because the offer itself is a yes/no question and
  // has to be accepted for the dialog to open.
  answer = [&](const MessageBoxRequest& box) { return box.flags & MB_YESNO ? IDYES : IDOK; };
  EXPECT_FALSE(CheckForUpdate(nullptr));
  EXPECT_TRUE(bothThere);
  EXPECT_EQ(result, 3);
  EXPECT_FALSE(Exists("setup.bin"));
  EXPECT_FALSE(Exists("data.pak"));
  EXPECT_NE(LogText().find("update: the download was cancelled"), std::string::npos);
  EXPECT_FALSE(Told("をダウンロードしました。"));
}

// Each case passes the signature and the list checks and fails during the download, so all of them
// end with the same result and message and differ in the log.
TEST_F(UpdateCheckTest, ADownloadThatCannotBeCheckedEndsWith3AndTellsThePlayer) {
  struct Case {
    const char* name;
    Served file;
    const char* log;
    bool kept;  // the (partial) file stays until the next check
  } cases[] = {
      {"no Content-Length", {"setup.bin", "INSTALLER", "nolength/"}, "no Content-Length", false},
      {"wrong digest", {"setup.bin", "INSTALLER", "", std::string(64, '0')}, "does not match its SHA-256", false},
      {"missing file", {"setup.bin", "INSTALLER", ""}, "Connect failed(404)", false},
  };
  for (const Case& c : cases) {
    Offer({c.file});
    // The file is removed after Offer has signed a list with its correct digest, so the server
    // answers 404 for a file that the list promises.
    if (std::string(c.name) == "missing file") fs::remove(folder_.path() / "server/static/setup.bin");
    boxes_.clear();
    int result = -1;
    // The driver holds a reference to this round's result, so it is set anew for each case.
    platform::SetTabbedDialogDriver([&](platform::TabbedDialogSession& session) {
      Tick(session, nullptr);
      result = session.Result();
    });
    answer = YesTo;
    const std::size_t before = LogText().size();
    EXPECT_FALSE(CheckForUpdate(nullptr)) << c.name;
    EXPECT_EQ(result, 3) << c.name;
    EXPECT_NE(LogText().find(c.log, before), std::string::npos) << c.name << LogText().substr(before);
    EXPECT_TRUE(Told("のダウンロードでエラーが発生しました。\nアップデートを中断します。")) << c.name;
    // Neither a partial file nor a complete one with the wrong digest is left in the download
    // folder.
    EXPECT_EQ(Exists("setup.bin"), c.kept) << c.name;
  }
}

}  // namespace
