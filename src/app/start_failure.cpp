#include "app/start_failure.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/files/archive_system.h"
#include "core/files/archives.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/text_literal.h"
#include "platform/files/disk_path.h"
#include "platform/files/regular_file.h"
#include "platform/text_encoding.h"
#include "script/script_files.h"

namespace {

using Reason = StartFailureReason;

// An engine path as the log writes it, or (`native`) the file's real path on the disk (CP932,
// as the messages are).
std::string PathText(const std::string& path, bool native) {
  if (!native) return path;
  const std::optional<std::string> disk = platform::DiskPathFor(path);
  return disk ? platform::Utf8ToCp932(*disk) : path;
}

// Why an archive cannot be read, for the player's box: in words, then the reader's own detail
// as it stands ("アーカイブの形式ではありません（not an archive of version 0）。").
std::string DamageInWords(const ArchiveSystem::OpenFailure& failure) {
  const auto begins = [&failure](const char* words) { return failure.problem.rfind(words, 0) == 0; };
  // The directory, or an entry's data, reaching past the end: the file was cut short.
  const bool cut = begins("truncated") || begins("directory past the end of the file") ||
                   begins("entry data past the end of the archive");
  const char* words = "ファイルを読み込めません";
  if (failure.error == ERROR_BAD_FORMAT)
    words = cut                        ? "ファイルが途中で切れています"
            : begins("not an archive") ? "アーカイブの形式ではありません"
                                       : "アーカイブの目録が壊れています";
  else if (failure.error == ERROR_OUTOFMEMORY)
    words = "メモリが足りません";
  else if (failure.error == ERROR_GEN_FAILURE)
    words = "アーカイブが多すぎます";
  return std::string(Sjis(words)) + Sjis("（") + failure.problem + Sjis("）。");
}

// What is wrong with the game data, or empty when its archives were all read (or there are
// none, but loose scripts).
Reason GameDataProblem(bool native) {
  const auto said = [native](const std::string& archive, const std::string& what, const std::string& box) {
    const std::string file = PathText(archive, native);
    return Reason{"the game data \"" + file + "\" is " + what, Sjis("ゲームデータ「") + file + Sjis("」") + box};
  };
  // What stands there: a folder or a FIFO of the name is no archive, however it is opened.
  const auto kind = [&said](const std::string& archive) {
    const std::optional<std::string> disk = platform::DiskPathFor(archive);
    const std::string what = disk ? platform::NotARegularFile(*disk, "an archive") : std::string();
    if (what.empty()) return Reason{};
    std::error_code error;
    return said(archive, what,
                Sjis(std::filesystem::is_directory(*disk, error) ? "はフォルダで、アーカイブではありません。"
                                                                 : "は通常のファイルではありません。"));
  };
  const std::string data = GetResourcePath(0, "data.pak");
  if (Reason odd = kind(data); !odd.text.empty()) return odd;
  FileInfo info;
  if (LocateFile(data.c_str(), &info, nullptr) && info.size == 0)
    return said(data, "empty (0 bytes)", Sjis("は空のファイル（0バイト）です。"));
  // Mounting stops at the archive it cannot read: a truncated or foreign file.
  const ArchiveSystem::OpenFailure failure = GetArchiveSystem().last_open_failure();
  if (!failure.archive.empty()) {
    if (Reason odd = kind(failure.archive); !odd.text.empty()) return odd;
    return said(failure.archive, "damaged: " + failure.problem,
                Sjis("が壊れています。\r\n") + DamageInWords(failure));
  }
  // Loose scripts (a game run from its files, as in development) are game data without archives.
  std::error_code error;
  const std::optional<std::string> scripts = platform::DiskPathFor(GetResourcePath(0, "script"));
  if (GetArchiveSystem().archive_count() == 0 && !(scripts && std::filesystem::is_directory(*scripts, error))) {
    const std::string folder = PathText(GetResourcePath(0, ""), native);
    return Reason{"no game data: no archives (*.pak) in \"" + folder + "\"",
                  Sjis("フォルダ「") + folder + Sjis("」にゲームデータ（*.pak）がありません。")};
  }
  return {};
}

}  // namespace

StartFailureReason StartScriptFailure(const std::string& start, const std::string& global_error,
                                      const std::string& start_error, bool native) {
  if (!LocateFile(start.c_str(), nullptr, nullptr))
    if (Reason data = GameDataProblem(native); !data.text.empty()) return data;
  // The script host's report (its kind, file and line) as it stands, in the box too, without
  // the Lua call stack a run-time error's report goes on with (the log has it in the report);
  // a load that failed without one met a file it could not read.
  const auto script = [native](const char* what, const std::string& path, const std::string& report) {
    const std::string file = PathText(path, native);
    const std::string error = report.substr(0, report.find("\r\nLua call stack\r\n"));
    return Reason{std::string(what) + " \"" + file + "\" cannot be loaded: " +
                      (error.empty() ? "the game data is missing or damaged" : error),
                  Sjis("スクリプト「") + file + Sjis("」を読み込めません。\r\n") +
                      (error.empty() ? Sjis("ゲームデータがないか、壊れています。") : error)};
  };
  if (!global_error.empty()) return script("the script", ScriptResourcePath("_global"), global_error);
  if (!LocateFile(start.c_str(), nullptr, nullptr)) {
    const std::string file = PathText(start, native);
    return Reason{"the start script \"" + file + "\" cannot be loaded: the game data has no such script",
                  Sjis("ゲームデータにスクリプト「") + file + Sjis("」がありません。")};
  }
  return script("the start script", start, start_error);
}
