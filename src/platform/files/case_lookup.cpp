#include "platform/files/case_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

std::string FoldAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

struct Listing {
  timespec changed{};
  std::unordered_map<std::string, std::string> byFolded;  // folded name -> name on disk
};

class CaseCache {
 public:
  // The spelling on disk of `name` inside `dir`, or empty when the folder holds no such name.
  std::string Find(const std::string& dir, const std::string& name) {
    struct stat st {};
    if (stat(dir.empty() ? "/" : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    std::lock_guard lock(mutex_);
    auto it = listings_.find(dir);
    if (it == listings_.end() || it->second.changed.tv_sec != st.st_mtim.tv_sec ||
        it->second.changed.tv_nsec != st.st_mtim.tv_nsec) {
      if (listings_.size() >= kMaxFolders) listings_.clear();
      it = listings_.insert_or_assign(dir, Load(dir, st.st_mtim)).first;
    }
    auto hit = it->second.byFolded.find(FoldAscii(name));
    return hit == it->second.byFolded.end() ? std::string() : hit->second;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    listings_.clear();
  }

 private:
  static constexpr std::size_t kMaxFolders = 512;

  static Listing Load(const std::string& dir, timespec changed) {
    Listing listing;
    listing.changed = changed;
    DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
    if (!d) return listing;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      // Names that differ only in case: the smallest spelling wins, so lookups never depend
      // on the order of the folder's listing.
      auto [slot, inserted] = listing.byFolded.try_emplace(FoldAscii(name), name);
      if (!inserted && name < slot->second) slot->second = name;
    }
    closedir(d);
    return listing;
  }

  std::mutex mutex_;
  std::unordered_map<std::string, Listing> listings_;
};

CaseCache& Cache() {
  static CaseCache cache;
  return cache;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string ResolveDiskCase(const std::string& native) {
  if (native.empty() || native[0] != '/' || Exists(native)) return native;
  // Climb to the deepest folder that exists as spelled, then walk down through the listings.
  std::size_t base = native.find_last_of('/');
  while (base > 0 && !Exists(native.substr(0, base))) base = native.find_last_of('/', base - 1);
  std::string resolved = native.substr(0, base);
  std::size_t pos = base + 1;
  bool found = true;
  while (pos <= native.size()) {
    std::size_t end = native.find('/', pos);
    if (end == std::string::npos) end = native.size();
    const std::string name = native.substr(pos, end - pos);
    if (!name.empty()) {
      std::string onDisk = found ? Cache().Find(resolved, name) : std::string();
      found = !onDisk.empty();
      resolved += '/';
      resolved += found ? onDisk : name;
    } else if (end < native.size()) {
      resolved += '/';
    }
    pos = end + 1;
  }
  if (!native.empty() && native.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

void ClearDiskCaseCache() { Cache().Clear(); }

}  // namespace platform
