/*
 * Keeps one settings file in memory and writes it back whole when a value changes. Each read or
 * write first compares the file's identity with the one last loaded and parses the file again only
 * when they differ. A writer changes a copy of the tree under mutex_, releases it for the slow
 * file replacement, then takes it again to make the copy current; writeMutex_ is held throughout,
 * so no other writer's change is lost in between. Messages for the log gather in notices_ and go
 * out after the lock is released.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_ops.h"
#include "platform/files/regular_file.h"
#include "platform/log_sink.h"
#include "platform/xdg_folders.h"

namespace platform {

namespace {

constexpr const char* kFileName = "settings.cfg";
constexpr std::size_t kMaxFileSize = 4u << 20;
constexpr unsigned kFileMode = 0600;  // the account value lives here too

// A missing file is normal and means defaults without a message; a failed read leads to the file
// being moved aside.
enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string* out, std::string* why) {
  const int error = ReadRegularFile(path, out, kMaxFileSize);
  if (error == 0) return ReadResult::Ok;
  if (error == ENOENT) return ReadResult::Missing;
  *why = FileErrorText(error);
  return ReadResult::Failed;
}

}  // namespace

SettingsStore& SettingsStore::Instance() {
  static SettingsStore store;
  return store;
}

// The slash is added because the file name is appended directly. An empty folder stays empty here,
// and PathLocked then fills in the user's config folder at the next use.
void SettingsStore::SetFolder(std::string folder) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  folder_ = std::move(folder);
  tree_ = SettingsTree();
  loaded_ = Identity();
  everLoaded_ = false;
  writesBlocked_ = false;
  toldUnwritable_ = false;
  notices_.clear();
}

std::string SettingsStore::FilePath() {
  std::lock_guard<std::mutex> guard(mutex_);
  return PathLocked();
}

std::string SettingsStore::PathLocked() {
  if (folder_.empty()) folder_ = UserConfigFolder();
  return folder_ + kFileName;
}

// Uses folder_ as it stands, so PathLocked must have run before. When stat fails, the result is
// the default identity, the same as for an absent file.
SettingsStore::Identity SettingsStore::StatFile() const {
  Identity id;
  struct stat st;
  if (::stat((folder_ + kFileName).c_str(), &st) != 0) return id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = static_cast<std::uint64_t>(st.st_size);
  id.mtimeSec = st.st_mtim.tv_sec;
  id.mtimeNsec = st.st_mtim.tv_nsec;
  return id;
}

void SettingsStore::RefreshLocked() {
  const std::string path = PathLocked();  // settles the folder
  // A write cut short by a kill leaves its temporary beside the file: the first read of a
  // run removes it.
  if (!everLoaded_) RemoveStaleTemporaries(path);
  // Taken before the file is read: if the file changes during the read, the next call finds
  // another identity and loads again.
  Identity id = StatFile();
  if (everLoaded_ && id == loaded_) return;
  LoadLocked(id);
}

// State is reset first, so a changed file also gets a new chance after an earlier bad one had
// blocked writing.
void SettingsStore::LoadLocked(const Identity& id) {
  everLoaded_ = true;
  loaded_ = id;
  tree_ = SettingsTree();
  writesBlocked_ = false;
  if (!id.exists) return;
  std::string path = PathLocked();
  std::string text, why;
  ReadResult r = ReadWholeFile(path, &text, &why);
  if (r == ReadResult::Missing) {
    // The file vanished between the stat and the read. Recording it as absent lets the next call
    // match without loading again.
    loaded_ = Identity();
    return;
  }
  if (r == ReadResult::Ok) {
    if (auto parsed = ParseSettings(text, &why)) {
      tree_ = std::move(*parsed);
      return;
    }
  }
  std::string kept = MoveAside(path, ".bad");
  std::string notice = "Settings: " + path + " cannot be read (" + why + "); the defaults are used";
  if (kept.empty()) {
    // Writing now would replace the user's file; keep it and let changes go unsaved.
    writesBlocked_ = true;
    notice += "; it could not be moved aside, so changes are not saved this run";
  } else {
    // The path is normally free now; recording that keeps the next call from loading again, and
    // the next write makes a new file.
    loaded_ = StatFile();
    notice += " and the file is kept as " + kept;
  }
  notices_.push_back(notice);
}

// A reader meanwhile sees the tree before the change; once the new file is in place, a
// reader that finds it re-reads it, which holds the same tree.
bool SettingsStore::Save(const std::string& path, const SettingsTree& next) {
  const std::string text = SerializeSettings(next);
  const bool saved = ReplaceFileAtomically(path, text.data(), text.size(), kFileMode);
  // Read before anything else can change errno, the lock included; it is used only when the save
  // failed.
  const int error = errno;
  std::lock_guard<std::mutex> guard(mutex_);
  if (!saved) {
    // Said once until a write goes through again: the game writes settings every frame or
    // so at times (the crash marker), and each would fail the same way.
    if (!toldUnwritable_)
      notices_.push_back("Settings: " + path + " cannot be written (" + FileErrorText(error) +
                         "); the change is not saved, nor are later ones while this lasts");
    toldUnwritable_ = true;
    return false;
  }
  toldUnwritable_ = false;
  tree_ = next;
  // Records the store's own write, so that the next call does not take it for a foreign change and
  // parse the file again.
  loaded_ = StatFile();
  return true;
}

// Outside the store's lock: the log may be slow, and nothing here needs the store.
void SettingsStore::FlushNotices() {
  // Swapping empties the list under the lock, so two threads flushing at once do not log the same
  // line twice.
  std::vector<std::string> pending;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    pending.swap(notices_);
  }
  for (const std::string& n : pending) LogLine("%s", n.c_str());
}

bool SettingsStore::KeyExists(std::string_view key) {
  bool exists;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    RefreshLocked();
    exists = tree_.FindKey(key) != nullptr;
  }
  // Must come after the block ends: FlushNotices takes mutex_ itself, and locking it twice in one
  // thread would hang.
  FlushNotices();
  return exists;
}

bool SettingsStore::ReadValue(std::string_view key, std::string_view name, SettingsValue* out) {
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    RefreshLocked();
    if (const SettingsValue* v = tree_.FindValue(key, name)) {
      *out = *v;
      found = true;
    }
  }
  FlushNotices();
  return found;
}

bool SettingsStore::HasValue(std::string_view key, std::string_view name) {
  SettingsValue ignored;
  return ReadValue(key, name, &ignored);
}

bool SettingsStore::WriteValue(std::string_view key, std::string_view name, std::uint32_t type,
                               const void* data, std::size_t size) {
  std::lock_guard<std::mutex> writing(writeMutex_);
  bool ok = true, save = false;
  SettingsTree next;
  std::string path;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    RefreshLocked();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const SettingsValue* old = tree_.FindValue(key, name);
    // Writing the same type and bytes again touches no file and succeeds even while writes are
    // blocked. The size test keeps memcmp from getting a null pointer for empty data.
    bool same = old && old->type == type && old->data.size() == size &&
                (size == 0 || std::memcmp(old->data.data(), bytes, size) == 0);
    if (!same && writesBlocked_) {
      ok = false;
    } else if (!same) {
      // The change goes into a copy, so tree_ still matches the file if the save fails.
      next = tree_;
      next.SetValue(key, name, type, bytes, size);
      path = PathLocked();
      save = true;
    }
  }
  if (save) ok = Save(path, next);
  FlushNotices();
  return ok;
}

// True only when the value existed and its removal was saved. With a missing key the file is still
// written, now with the empty key in it, and the answer is false.
bool SettingsStore::DeleteValue(std::string_view key, std::string_view name) {
  std::lock_guard<std::mutex> writing(writeMutex_);
  bool existed = false, changed = false, blocked = false;
  SettingsTree next;
  std::string path;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    RefreshLocked();
    next = tree_;
    next.CreateKey(key);
    existed = next.DeleteValue(key, name);
    changed = existed || tree_.FindKey(key) == nullptr;
    blocked = writesBlocked_;
    path = PathLocked();
  }
  const bool ok = (!changed || (!blocked && Save(path, next))) && existed;
  FlushNotices();
  return ok;
}

}  // namespace platform
