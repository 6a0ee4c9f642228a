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

void ReadThroughArchive(benchmark::State& state, const Fixture& f) {
  platform::DiskFile file;
  if (f.file.empty() || !file.Open(f.file, GENERIC_READ, OPEN_EXISTING))
    return state.SkipWithError("the archive could not be written to disk");
  ArchiveSystem system;
  system.OpenSource(std::make_unique<DiskArchiveSource>(std::move(file)), "bench.pak", false);
  std::vector<char> out(f.largest + 4);
  for (auto _ : state) {
    for (const std::string& path : f.paths) {
      DWORD size = 0;
      system.Read(path, out.data(), static_cast<DWORD>(out.size()), &size);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.unpackedTotal));
}

void BareInflate(benchmark::State& state, const Fixture& f) {
  std::vector<unsigned char> out(f.largest + 4);
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  for (auto _ : state) {
    for (const auto& [offset, length] : f.packed) {
      inflateReset(&z);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(f.bytes.data() + offset));
      z.avail_in = static_cast<uInt>(length);
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      inflate(&z, Z_FINISH);
      benchmark::DoNotOptimize(out.data());
    }
  }
  inflateEnd(&z);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.unpackedTotal));
}

void BM_ReadSmallEntries(benchmark::State& state) { ReadThroughArchive(state, Small()); }
void BM_BareInflateSmallEntries(benchmark::State& state) { BareInflate(state, Small()); }
void BM_ReadLargeEntries(benchmark::State& state) { ReadThroughArchive(state, Large()); }
void BM_BareInflateLargeEntries(benchmark::State& state) { BareInflate(state, Large()); }
BENCHMARK(BM_ReadSmallEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInflateSmallEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLargeEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInflateLargeEntries)->Unit(benchmark::kMillisecond);

}  // namespace
