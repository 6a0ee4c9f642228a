/*
 * Holds two in-memory lists, pages read and answers given, and mirrors each in a numbered save
 * file. The first marking or recording fetches the file through LoadRecord; until that succeeds
 * nothing is added, so a file that could not be read is not overwritten by a shorter record. Both
 * files are parsed strictly and written whole. Read pages are only marked in memory and wait for
 * FlushReadText, while a new answer is written at once by RecordChoice. The lists and their flags
 * share one static object, reached through R().
 */
#include "scenario/read_records.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

#include "core/files/file_access.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/file_ops.h"
#include "platform/files/disk_path.h"
#include "platform/files/regular_file.h"
#include "scenario/save/slot_list.h"
#include "scenario/scenario_modes.h"
#include "script/script_frame.h"

namespace {

constexpr int kReadTextNumber = 900;
constexpr int kChoiceNumber = 901;

// A cursor over the bytes from p up to end. A read that does not fit returns false and moves
// nothing, so p never passes end.
struct Reader {
  const std::uint8_t* p;
  const std::uint8_t* end;
  bool U32(std::uint32_t* v) {
    if (end - p < 4) return false;
    *v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    p += 4;
    return true;
  }
  // The search for the terminator stops at end, so an unterminated name fails instead of running
  // on. An empty name is valid and takes one byte.
  bool Name(std::string* name) {
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
    if (!zero) return false;
    name->assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(zero - p));
    p = zero + 1;
    return true;
  }
  std::size_t Left() const { return static_cast<std::size_t>(end - p); }
};

// Lowest byte first, whatever the machine's own order, to match Reader::U32: 900 (0x384) becomes
// 84 03 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutName(std::vector<std::uint8_t>& out, const std::string& name) {
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
}

// What was said of a record file this run: each failure is said once, not at every page.
struct FileNotes {
  bool toldRead = false;
  bool toldWrite = false;
};

struct Records {
  std::vector<ReadTextEntry> readText;
  // Set only after a load that returned ok; while it is false, each marking tries the file again.
  bool readTextLoaded = false;
  // The result of the latest marking, which FlushReadText needs to be true before it writes.
  bool currentUnread = false;
  // Marks exist in memory that the file does not hold yet; a failed write leaves it set.
  bool changed = false;
  int lastPage = -1;
  std::vector<ChoiceEntry> choices;
  bool choicesLoaded = false;
  FileNotes readTextNotes, choiceNotes;
};

Records& R() {
  static Records records;
  return records;
}

std::string ScriptKey(const char* path) { return ScriptFileName(path ? path : ""); }

// Names differing only in case share one entry, which keeps the spelling it was first stored with.
bool SameScript(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

enum class Load { ok, unreadable };

// The whole file is held in memory as the loader always did; larger is no record of ours.
constexpr std::size_t kMaxRecordBytes = 0xFFFFFFFFu - 4;

Load Unreadable(const std::string& path, int error, FileNotes* notes) {
  if (!notes->toldRead)
    LogPrint("%s cannot be read (%s); the record is neither read nor written until it can be", path.c_str(),
             platform::FileErrorText(error).c_str());
  notes->toldRead = true;
  return Load::unreadable;
}

// Reads a record file: a missing file or one that does not parse gives an empty record (the
// bad file is kept aside as "<name>.bad"); a file that is there but cannot be read is retried.
template <typename Entry, typename Parse>
Load LoadRecord(int number, std::vector<Entry>* out, Parse parse, FileNotes* notes) {
  out->clear();
  const std::string path = save::SaveFilePath(number);
  const auto native = platform::DiskPathFor(path);
  if (!native) return Load::ok;
  struct stat st {};
  if (::stat(native->c_str(), &st) != 0) return errno == ENOENT ? Load::ok : Unreadable(path, errno, notes);
  // What is no regular file in the record's place (a folder; a FIFO, whose open would wait for
  // a writer; a device) is never opened: it is kept aside as a damaged record is, and the
  // record is written anew in its place.
  const bool regular = S_ISREG(st.st_mode);
  std::string bytes;
  if (regular) {
    const int error = platform::ReadRegularFile(*native, &bytes, kMaxRecordBytes);
    // The file can vanish between the stat and the read; that counts as missing too.
    if (error == ENOENT) return Load::ok;
    // EFBIG is let through: a file over the limit is not worth retrying as an unreadable one is.
    if (error != 0 && error != EFBIG) return Unreadable(path, error, notes);
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // An empty file counts as damaged, since even a record without entries has its four count bytes.
  if (regular && !bytes.empty() && parse(data, bytes.size(), out)) return Load::ok;
  out->clear();
  const std::string what = regular ? std::string("is damaged")
                                   : std::string("is ") + platform::FileKindName(st.st_mode) + ", not a regular file";
  const std::string aside = platform::MoveAside(*native, ".bad");
  // Returning ok here would let the next write replace a file that could not be kept, so the
  // record stays unloaded. errno is taken first, before logging can change it.
  if (aside.empty()) {
    const int error = errno;
    if (!notes->toldRead)
      LogPrint("%s %s; it cannot be kept aside (%s), so the record is neither read nor written", path.c_str(),
               what.c_str(), platform::FileErrorText(error).c_str());
    notes->toldRead = true;
    return Load::unreadable;
  }
  LogPrint("%s %s; it is kept as %s and the record starts empty", path.c_str(), what.c_str(),
           platform::NativeToEngine(aside).c_str());
  return Load::ok;
}

// Writes a record file; a failure is said once until a write goes through again. The record
// stays in memory and is written whole by the next write that works.
bool WriteRecord(int number, const std::vector<std::uint8_t>& bytes, FileNotes* notes) {
  const std::string path = save::SaveFilePath(number);
  const int error = SaveFileSafelyQuietly(path.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()));
  if (error == 0) {
    notes->toldWrite = false;
    return true;
  }
  if (!notes->toldWrite)
    LogPrint("%s cannot be written (%s); the record is kept for this run and written once it can be", path.c_str(),
             platform::FileErrorText(error).c_str());
  notes->toldWrite = true;
  return false;
}

}  // namespace

// Entries are gathered aside and swapped in at the end, so a failure leaves `out` untouched.
// Example: 01 00 00 00, 61 00, 01 00 00 00, 05 is one script "a" with one byte of bits, 5, meaning
// pages 0 and 2 were read.
bool ParseReadTextFile(const std::uint8_t* data, std::size_t size, std::vector<ReadTextEntry>* out) {
  Reader r{data, data + size};
  std::uint32_t count = 0;
  if (!data || !r.U32(&count)) return false;
  std::vector<ReadTextEntry> entries;
  // The count reserves no memory: one that is far too large just fails at the first entry the
  // bytes cannot fill.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (r.Left() < 5) return false;  // a name needs its terminator and a byte count
    ReadTextEntry e;
    std::uint32_t b = 0;
    if (!r.Name(&e.script) || !r.U32(&b) || b > r.Left()) return false;
    e.bits.assign(r.p, r.p + b);
    r.p += b;
    entries.push_back(std::move(e));
  }
  if (r.Left() != 0) return false;
  out->swap(entries);
  return true;
}

std::vector<std::uint8_t> SerializeReadTextFile(const std::vector<ReadTextEntry>& entries) {
  std::vector<std::uint8_t> out;
  PutU32(out, static_cast<std::uint32_t>(entries.size()));
  for (const ReadTextEntry& e : entries) {
    PutName(out, e.script);
    PutU32(out, static_cast<std::uint32_t>(e.bits.size()));
    out.insert(out.end(), e.bits.begin(), e.bits.end());
  }
  return out;
}

bool ParseChoiceFile(const std::uint8_t* data, std::size_t size, std::vector<ChoiceEntry>* out) {
  Reader r{data, data + size};
  std::uint32_t count = 0;
  if (!data || !r.U32(&count)) return false;
  std::vector<ChoiceEntry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (r.Left() < 5) return false;
    ChoiceEntry e;
    std::uint32_t n = 0;
    // Each list takes at least the four bytes of its own count, so 10 bytes left allow at most 2
    // lists. This bounds the resize below before it allocates.
    if (!r.Name(&e.script) || !r.U32(&n) || n > r.Left() / 4) return false;
    e.choices.resize(n);
    for (auto& list : e.choices) {
      std::uint32_t k = 0;
      if (!r.U32(&k) || k > r.Left() / 4) return false;
      list.resize(k);
      for (auto& value : list) {
        std::uint32_t v = 0;
        // Cannot fail, as k was checked against the bytes left.
        r.U32(&v);
        value = static_cast<std::int32_t>(v);
      }
    }
    entries.push_back(std::move(e));
  }
  if (r.Left() != 0) return false;
  out->swap(entries);
  return true;
}

std::vector<std::uint8_t> SerializeChoiceFile(const std::vector<ChoiceEntry>& entries) {
  std::vector<std::uint8_t> out;
  PutU32(out, static_cast<std::uint32_t>(entries.size()));
  for (const ChoiceEntry& e : entries) {
    PutName(out, e.script);
    PutU32(out, static_cast<std::uint32_t>(e.choices.size()));
    for (const auto& list : e.choices) {
      PutU32(out, static_cast<std::uint32_t>(list.size()));
      for (std::int32_t v : list) PutU32(out, static_cast<std::uint32_t>(v));
    }
  }
  return out;
}

bool MarkPageRead(const char* scriptPath, int page) {
  Records& r = R();
  // Cleared before any early return, so a page that is refused does not inherit the previous
  // page's answer and cause a flush.
  r.currentUnread = false;
  if (page < 0) return false;
  if (!r.readTextLoaded) {
    if (LoadRecord(kReadTextNumber, &r.readText, ParseReadTextFile, &r.readTextNotes) != Load::ok) return false;
    r.readTextLoaded = true;
  }
  const std::string key = ScriptKey(scriptPath);
  auto it = std::find_if(r.readText.begin(), r.readText.end(),
                         [&](const ReadTextEntry& e) { return SameScript(e.script, key); });
  // Page 10 needs 10 / 8 + 1 = 2 bytes and is bit 2 (value 4) of byte 1.
  const std::size_t need = static_cast<std::size_t>(page) / 8 + 1;
  // A page above the limit passes only if the entry already covers it, so this never makes the
  // bits grow.
  if (page > kMaxRecordedPage && (it == r.readText.end() || it->bits.size() < need)) {
    LogPrint("_page: page %d of \"%s\" is not recorded as read (0 to %d).", page, key.c_str(), kMaxRecordedPage);
    return false;
  }
  if (it == r.readText.end()) {
    r.readText.push_back({key, {}});
    // push_back may move the entries, so the iterator is taken anew.
    it = r.readText.end() - 1;
  }
  if (it->bits.size() < need) it->bits.resize(need, 0);
  std::uint8_t& byte = it->bits[static_cast<std::size_t>(page) / 8];
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << (page % 8));
  const bool unread = (byte & bit) == 0;
  r.currentUnread = unread;
  if (unread) r.changed = true;
  byte |= bit;
  if (!g_Settings.MsgSkipUnseen && unread) SkipModeFlag = 0;
  r.lastPage = page;
  return r.currentUnread;
}

// A second call for the same unread page returns true without writing. After a failed write the
// marks stay, and the flush of a later unread page writes them all.
bool FlushReadText() {
  Records& r = R();
  if (!r.currentUnread) return false;
  if (r.changed) {
    if (!WriteRecord(kReadTextNumber, SerializeReadTextFile(r.readText), &r.readTextNotes)) return false;
    r.changed = false;
  }
  return true;
}

// Marks not flushed yet are dropped with the rest.
void ClearReadTextRecord() {
  Records& r = R();
  r.readText.clear();
  r.readTextLoaded = false;
  r.currentUnread = false;
  r.changed = false;
  r.lastPage = -1;
}

// `changed` is kept, so unwritten marks still go out with the next unread page.
void ClearReadTextFlags() {
  R().currentUnread = false;
  R().lastPage = -1;
}

bool IsCurrentPageUnread() { return R().currentUnread; }

// True means the answer is held in memory, even when writing the file failed; false means it was
// refused or the record could not be loaded.
bool RecordChoice(const char* scriptPath, int choice, std::int32_t value) {
  Records& r = R();
  if (choice < 0) return false;
  if (!r.choicesLoaded) {
    if (LoadRecord(kChoiceNumber, &r.choices, ParseChoiceFile, &r.choiceNotes) != Load::ok) return false;
    r.choicesLoaded = true;
  }
  const std::string key = ScriptKey(scriptPath);
  auto it = std::find_if(r.choices.begin(), r.choices.end(),
                         [&](const ChoiceEntry& e) { return SameScript(e.script, key); });
  if (choice > kMaxRecordedChoice &&
      (it == r.choices.end() || it->choices.size() < static_cast<std::size_t>(choice) + 1)) {
    LogPrint("_select: choice %d of \"%s\" is not recorded (0 to %d).", choice, key.c_str(), kMaxRecordedChoice);
    return false;
  }
  if (it == r.choices.end()) {
    r.choices.push_back({key, {}});
    it = r.choices.end() - 1;
  }
  // Skipped numbers get empty lists: recording choice 3 first makes four lists, with 0 to 2 empty.
  if (it->choices.size() < static_cast<std::size_t>(choice) + 1) it->choices.resize(static_cast<std::size_t>(choice) + 1);
  auto& list = it->choices[static_cast<std::size_t>(choice)];
  if (std::find(list.begin(), list.end(), value) != list.end()) return true;
  list.push_back(value);
  WriteRecord(kChoiceNumber, SerializeChoiceFile(r.choices), &r.choiceNotes);
  return true;
}

// Both references show the live lists, which are empty until the first marking or recording loads
// them.
const std::vector<ReadTextEntry>& ReadTextRecord() { return R().readText; }
const std::vector<ChoiceEntry>& ChoiceRecord() { return R().choices; }

void ResetReadRecordsForTest() { R() = Records{}; }
