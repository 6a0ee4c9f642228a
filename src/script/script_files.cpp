/*
 * Turns script names and folder patterns into full paths through the resource layer, and reads
 * script bytes through the file layer. Reading does no resolving: a path goes to the loader
 * exactly as given.
 */
#include "script/script_files.h"

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "platform/files/disk_file.h"
#include "platform/files/disk_path.h"
#include "platform/files/mbcs.h"

namespace {

constexpr resource_kind kProgramFile = 0;
constexpr resource_kind kScript = 12;

}  // namespace

std::string ScriptResourcePath(const char* name) { return GetResourcePath(kScript, name ? name : ""); }

bool IsRelativeScriptPath(std::string_view path) {
  // The colon test alone already turns away a drive-relative form such as "c:a.scb".
  return !path.empty() && !platform::IsAbsoluteEnginePath(path) && path.find(':') == std::string_view::npos;
}

bool ReadScriptFile(const char* path, std::string* data) {
  FileBuffer file = LoadFileBuffer(path);
  // An empty file counts as missing, and on failure the caller's string keeps its old contents.
  if (!file || file.size() == 0) return false;
  data->assign(reinterpret_cast<const char*>(file.data()), file.size());
  return true;
}

bool ReadScriptToLoad(const char* path, std::string* data) {
  if (ReadScriptFile(path, data)) return true;
  LogPrint("error: LoadScript: script is not found. %s", path);
  return false;
}

std::string ScriptChunkName(std::string_view path) {
  return std::string(path.substr(platform::FileNameOffset932(path)));
}

std::vector<std::string> ListProgramFolder(const std::string& pattern, bool folders) {
  std::vector<std::string> names;
  // The resource path refuses (and logs) a pattern that would leave the program folder.
  const std::string path = GetResourcePath(kProgramFile, pattern.c_str());
  if (path.empty()) return names;
  for (const platform::DiskFindData& entry : platform::FindDiskFiles(path)) {
    // The dot test drops "." and "..", and with them every other name that starts with a dot, such
    // as ".cfg".
    if ((entry.attributes & FILE_ATTRIBUTE_HIDDEN) || entry.name.empty() || entry.name[0] == '.') continue;
    const bool folder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder == folders) names.push_back(entry.name);
  }
  return names;
}
