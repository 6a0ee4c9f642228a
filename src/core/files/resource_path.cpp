/*
 * Turns a resource kind and its printf arguments into an engine path. SetResourceFolders installs
 * the table and the documents subfolders; until then no kind is found. Build does the work for
 * both public getters: it finds the row, joins base folder and formatted name, refuses unsuitable
 * names, adds the extension and may start over with a fallback kind. The getters hold g_pathLock
 * throughout.
 */
#include "core/files/resource_path.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/files/file_access.h"
#include "core/log.h"
#include "platform/files/base_folders.h"
#include "platform/files/mbcs.h"

namespace {

struct ResourceKindRow {
  resource_kind kind;
  int base;
  const char* format;
  const char* extension;  // null: none
  resource_kind fallback;  // -1: none
};

// Bases: 0 program folder, 1 the program's documents subfolder, 2 temporary folder,
// 3 the documents folder itself.
constexpr ResourceKindRow kKinds[] = {
    {0, 0, "%s", nullptr, -1},
    {1, 0, "game%02d", ".pak", -1},
    {2, 0, "music\\bgm%02da", ".wav", -1},
    {3, 0, "movie\\%s", ".avi", -1},
    {4, 0, "doc\\%s", "", -1},
    {5, 1, "%s", nullptr, -1},
    {6, 1, "save\\save%03d", ".dat", -1},
    {7, 3, "save\\save%03d", ".dat", -1},
    {8, 2, "%s\\%s", ".tmp", -1},
    {9, 1, "edit\\%s", "", -1},
    {10, 0, "data\\%s", ".dat", -1},
    {11, 0, "sprite\\%s", ".spr", -1},
    {12, 0, "script\\%s", ".scb", -1},
    {13, 0, "script\\%s", ".lua", -1},
    {14, 0, "sound\\%s", ".ogg", 15},
    {15, 0, "sound\\%s", ".wav", -1},
    {16, 0, "voice\\%s", ".ogg", 17},
    {17, 0, "voice\\%s", ".wav", -1},
    {18, 0, "shader\\%s", ".fxo", 19},
    {19, 0, "shader\\%s", ".fx", -1},
    {20, 0, "articulated\\%s", ".sspj", 21},
    {21, 0, "articulated\\%s", ".bpj", -1},
    {22, 0, "bmp\\%s", ".png", 23},
    {23, 0, "bmp\\%s", ".jpg", -1},
    {24, 0, "bmp\\effect\\%s", ".png", -1},
    {25, 0, "mesh\\%s", ".x", -1},
    {26, 0, "mesh\\map\\%s", ".x", -1},
    {27, 0, "mesh\\map\\%sway", ".x", -1},
    {28, 0, "mesh\\map\\%splane", ".x", -1},
    {29, 0, "mesh\\obj\\%s", ".x", -1},
    {30, 0, "mesh\\enemy\\%s", ".x", -1},
    {31, 0, "mesh\\effect\\%s", ".x", -1},
    {32, 0, "mesh\\bmd\\%s", ".bmd", -1},
    {-1, 0, nullptr, nullptr, -1},
};

// Path building may look a fallback up, which may reach the archive locks: this lock is
// always taken first. Recursive, as the log may itself ask for a path.
std::recursive_mutex g_pathLock;
const ResourceKindRow* g_table = nullptr;
std::string g_userSubfolder;  // base 1: "\" subfolder "\"
std::string g_rootSubfolder;  // base 3: "\\"

// The search stops at the closing row of kind -1, so negative kinds are turned away first.
const ResourceKindRow* FindRow(resource_kind kind) {
  if (!g_table || kind < 0) return nullptr;
  for (const ResourceKindRow* row = g_table; row->kind >= 0; ++row)
    if (row->kind == kind) return row;
  return nullptr;
}

// Looks only at the last component, so a dot in a folder name does not count. The CP932 split
// matters because the second byte of a two-byte character can equal a backslash.
bool HasExtension(const char* path) {
  const char* name = path + platform::FileNameOffset932(path);
  return std::strchr(name, '.') != nullptr;
}

void Refuse(char* buffer, const char* what, const char* text) {
  LogPrint("Warning: %s \"%s\"", what, text);
  buffer[0] = '\0';
}

// True means the buffer holds the answer, which is an empty string after a refusal; false means
// that the table has no such kind.
bool Build(char* buffer, resource_kind kind, va_list args) {
  const ResourceKindRow* row = FindRow(kind);
  if (!row) {
    LogPrint("Warning: File not found. \"%s\"", buffer ? buffer : "(NULL)");
    return false;
  }
  std::string prefix;
  switch (row->base) {
    case 0: {
      prefix = platform::GetProgramModulePath();
      // Cuts the module path down to its folder, keeping the final separator: "X:\a\b.exe" becomes
      // "X:\a\".
      prefix.resize(platform::FileNameOffset932(prefix));
      break;
    }
    case 1: prefix = platform::GetDocumentsFolder() + g_userSubfolder; break;
    case 2: prefix = platform::GetTempFolder(); break;
    default: prefix = platform::GetDocumentsFolder() + g_rootSubfolder; break;
  }
  char name[kResourcePathSize];
  va_list copy;
  // vsnprintf uses up the list it is given. Formatting from a copy leaves args at its start for
  // the fallback's Build below.
  va_copy(copy, args);
  const int length = std::vsnprintf(name, sizeof name, row->format, copy);
  va_end(copy);
  // One byte is kept for the terminating zero: a prefix of 500 with a name of 19 fits in 520, a
  // name of 20 does not. Passing this check also proves that name was not cut short.
  if (length < 0 || prefix.size() + static_cast<std::size_t>(length) >= kResourcePathSize) {
    Refuse(buffer, "path too long", length < 0 ? row->format : name);
    return true;
  }
  if (!IsSafeResourceName(name)) {
    Refuse(buffer, "name leaves its folder", name);
    return true;
  }
  std::memcpy(buffer, prefix.data(), prefix.size());
  std::strcpy(buffer + prefix.size(), name);
  // For kind 22, "face" becomes "bmp\face.png", while "face.tga" keeps its own extension.
  if (row->extension && row->extension[0] && !HasExtension(buffer)) {
    if (std::strlen(buffer) + std::strlen(row->extension) >= kResourcePathSize) {
      Refuse(buffer, "path too long", name);
      return true;
    }
    std::strcat(buffer, row->extension);
  }
  // For kind 14, "bell" gives sound\bell.ogg if that exists and otherwise sound\bell.wav,
  // unchecked, as kind 15 has no fallback of its own.
  if (row->fallback >= 0 && !LocateFile(buffer, nullptr, nullptr)) return Build(buffer, row->fallback, args);
  return true;
}

}  // namespace

void SetResourceFolders(const char* documentsSubfolder) {
  std::lock_guard lock(g_pathLock);
  g_table = kKinds;
  // "A\B" becomes "\A\B\"; null or an empty name leaves just the two separators, the same as base
  // 3.
  g_userSubfolder = std::string("\\") + (documentsSubfolder ? documentsSubfolder : "") + "\\";
  g_rootSubfolder = "\\\\";
}

const char* GetResourcePath(resource_kind kind, ...) {
  thread_local char buffers[4][kResourcePathSize];
  thread_local int turn = 0;
  // The mask wraps the turn from 3 back to 0. Buffers and turn belong to the thread, so this needs
  // no lock.
  turn = (turn + 1) & 3;
  char* buffer = buffers[turn];
  std::lock_guard lock(g_pathLock);
  va_list args;
  va_start(args, kind);
  // A stale path from an earlier call must never pass for this one's result.
  if (!Build(buffer, kind, args)) buffer[0] = '\0';
  va_end(args);
  return buffer;
}

char* GetResourcePathTo(char* buffer, resource_kind kind, ...) {
  std::lock_guard lock(g_pathLock);
  va_list args;
  va_start(args, kind);
  if (buffer) {
    Build(buffer, kind, args);
  } else {
    LogPrint("Warning: File not found. \"%s\"", "(NULL)");
  }
  va_end(args);
  return buffer;
}

bool IsSafeResourceName(std::string_view name) {
  if (!name.empty() && platform::IsPathSeparator(name[0])) return false;
  // A plain byte search is enough, since a colon lies below the range of CP932 second bytes.
  if (name.find(':') != std::string_view::npos) return false;
  // Whole components are compared: "a..b" passes, "a\..\b" does not.
  return platform::ForEachComponent932(name, [](std::string_view part) { return part != ".."; });
}
