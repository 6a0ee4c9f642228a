// Archive mount time and entry read throughput, with bare zlib inflate of the same packed
// bytes held in memory as the yardstick for the reader's own overhead (lookup, reads of the
// file, checks). Entries are read from the archive written to a file on disk, as the game
// reads them.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/files/archive_source.h"
#include "core/files/archive_system.h"
#include "core/files/archive_writer.h"
#include "platform/files/disk_file.h"
#include "side_by_side.h"

namespace {

struct Fixture {
  std::string bytes;
  std::vector<std::string> paths;
  std::vector<std::pair<std::size_t, std::size_t>> packed;  // offset in bytes, length
  std::size_t unpackedTotal = 0;
  std::size_t largest = 0;
  std::string file;  // the archive on disk
};

// Writes the archive into a temporary file that goes when the benchmark ends.
std::string WriteTemporary(const std::string& bytes) {
  const char* folder = std::getenv("TMPDIR");
  std::string path = std::string(folder && *folder ? folder : "/tmp") + "/vostrel_bench_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  static std::vector<std::string> written;
  if (written.empty()) std::atexit([] {
      for (const std::string& p : written) std::remove(p.c_str());
    });
  written.push_back(path);
  return done == bytes.size() ? path : std::string();
}

std::string Content(std::size_t n, unsigned seed) {
  std::string s;
  s.reserve(n + 64);
  for (unsigned i = 0; s.size() < n; ++i) s += "record " + std::to_string(seed * 7919u + i * 31u) + " value;";
  s.resize(n);
  return s;
}

// folders x files entries of the given size, in folders "f000".. holding "e00000.dat"..
Fixture Build(int folders, int files, std::size_t size) {
  Fixture f;
  std::vector<ArchiveSourceEntry> root;
  for (int d = 0; d < folders; ++d) {
    ArchiveSourceEntry folder;
    folder.folder = true;
    folder.name = "f" + std::to_string(1000 + d).substr(1);
    for (int i = 0; i < files; ++i) {
      ArchiveSourceEntry file;
      file.name = "e" + std::to_string(100000 + d * files + i).substr(1) + ".dat";
      file.data = Content(size, static_cast<unsigned>(d * files + i));
      f.paths.push_back(folder.name + "\\" + file.name);
      f.unpackedTotal += size;
      folder.children.push_back(std::move(file));
    }
    root.push_back(std::move(folder));
  }
  std::string error;
  BuildArchive(root, 6, &f.bytes, &error);
  MemoryArchiveSource source(f.bytes);
  ArchiveLayout layout;
  std::vector<unsigned char> dir;
  DWORD code = 0;
  ReadArchiveDirectory(source, &layout, &dir, &error, &code);
  WalkArchiveDirectory(dir.data(), layout.index.rootCount, [&](const ArchiveEntryRecord& r, std::string_view, std::size_t) {
    if (!r.IsFolder()) {
      f.packed.emplace_back(static_cast<std::size_t>(layout.dataStart + r.offset), r.PackedBytes());
      f.largest = std::max<std::size_t>(f.largest, r.size);
    }
  });
  f.file = WriteTemporary(f.bytes);
  return f;
}

const Fixture& Mounting() {
  static const Fixture f = Build(100, 200, 64);
  return f;
}
const Fixture& Small() {
  static const Fixture f = Build(20, 100, 2048);
  return f;
}
const Fixture& Large() {
  static const Fixture f = Build(1, 4, 8 << 20);
  return f;
}

void BM_Mount20000Entries(benchmark::State& state) {
  const Fixture& f = Mounting();
  for (auto _ : state) {
    ArchiveSystem system;
    system.OpenSource(std::make_unique<MemoryArchiveSource>(f.bytes), "bench.pak", false);
    benchmark::DoNotOptimize(system.Find(nullptr, "f099\\e19999.dat"));
  }
  state.counters["entries"] = static_cast<double>(f.paths.size());
}
BENCHMARK(BM_Mount20000Entries)->Unit(benchmark::kMillisecond);

// Reads every entry of a fixture through the archive system, from the file on disk.
class ArchiveReader {
 public:
  explicit ArchiveReader(const Fixture& f) : f_(f), out_(f.largest + 4) {
    platform::DiskFile file;
    if (f.file.empty() || !file.Open(f.file, GENERIC_READ, OPEN_EXISTING)) return;
    system_.OpenSource(std::make_unique<DiskArchiveSource>(std::move(file)), "bench.pak", false);
    open_ = true;
  }
  // False (with the benchmark's error set) when the archive could not be opened.
  bool Check(benchmark::State& state) const {
    if (!open_) state.SkipWithError("the archive could not be written to disk");
    return open_;
  }
  bool Pass() {
    for (const std::string& path : f_.paths) {
      DWORD size = 0;
      system_.Read(path, out_.data(), static_cast<DWORD>(out_.size()), &size);
      benchmark::DoNotOptimize(out_.data());
    }
    return true;
  }

 private:
  const Fixture& f_;
  ArchiveSystem system_;
  std::vector<char> out_;
  bool open_ = false;
};

// Inflates the same packed bytes held in memory with bare zlib.
class BareInflater {
 public:
  explicit BareInflater(const Fixture& f) : f_(f), out_(f.largest + 4) { inflateInit2(&z_, -MAX_WBITS); }
  ~BareInflater() { inflateEnd(&z_); }
  BareInflater(const BareInflater&) = delete;
  BareInflater& operator=(const BareInflater&) = delete;
  bool Pass() {
    for (const auto& [offset, length] : f_.packed) {
      inflateReset(&z_);
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(f_.bytes.data() + offset));
      z_.avail_in = static_cast<uInt>(length);
      z_.next_out = out_.data();
      z_.avail_out = static_cast<uInt>(out_.size());
      inflate(&z_, Z_FINISH);
      benchmark::DoNotOptimize(out_.data());
    }
    return true;
  }

 private:
  const Fixture& f_;
  std::vector<unsigned char> out_;
  z_stream z_{};
};

void ReadThroughArchive(benchmark::State& state, const Fixture& f) {
  ArchiveReader reader(f);
  if (!reader.Check(state)) return;
  for (auto _ : state) reader.Pass();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.unpackedTotal));
}

void BareInflate(benchmark::State& state, const Fixture& f) {
  BareInflater bare(f);
  for (auto _ : state) bare.Pass();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.unpackedTotal));
}

// The reader against bare inflate of the same bytes, pass by pass ("ratio": reader / bare).
void ReadSideBySide(benchmark::State& state, const Fixture& f) {
  ArchiveReader reader(f);
  if (!reader.Check(state)) return;
  BareInflater bare(f);
  TimeSideBySide(state, [&] { return reader.Pass(); }, [&] { return bare.Pass(); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.unpackedTotal));
}

void BM_ReadSmallEntries(benchmark::State& state) { ReadThroughArchive(state, Small()); }
void BM_BareInflateSmallEntries(benchmark::State& state) { BareInflate(state, Small()); }
void BM_ReadLargeEntries(benchmark::State& state) { ReadThroughArchive(state, Large()); }
void BM_BareInflateLargeEntries(benchmark::State& state) { BareInflate(state, Large()); }
void BM_ReadSmallEntriesSideBySide(benchmark::State& state) { ReadSideBySide(state, Small()); }
void BM_ReadLargeEntriesSideBySide(benchmark::State& state) { ReadSideBySide(state, Large()); }
BENCHMARK(BM_ReadSmallEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInflateSmallEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLargeEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInflateLargeEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSmallEntriesSideBySide)->Iterations(60)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadLargeEntriesSideBySide)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
