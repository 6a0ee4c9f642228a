// A battle's worth of articulated models: 50 instances of a 40-part figure, each advanced and
// posed every frame (key frames of every kind, hierarchy, colours, offsets, sort). Steady frames
// must allocate nothing; the allocations per frame are reported and a non-zero count fails.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "graphics/articulated/articulated.h"
#include "platform/files/base_folders.h"

namespace {

// Measures the cost of advancing and posing a group of animated models and fails the run if a
// measured frame uses the heap. The replaced global operator new adds to g_allocations, and the
// benchmark compares that count before and after its timed loop. The model comes from XML text
// built here and written to a temporary folder, which Figures then loads 50 times. Warm-up frames
// must come between loading and the first reading of the counter, or first-use growth would count
// as steady cost.
std::atomic<long long> g_allocations{0};

}  // namespace

// Counts every allocation of the benchmark program (malloc underneath, so free is the match).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// The library's default array and nothrow forms forward to this function, so they are counted too.
// Relaxed order is enough because only the total is read and no other data is published through
// the counter.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, so a request for zero bytes asks for one; a null result here then
  // means that memory ran out.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {

// The value goes in unescaped, so callers can pass plain numbers or nested elements such as <name>
// and <rgba>. Every key carries the same curve numbers, whatever its ipType.
std::string Key(int time, const std::string& value, const char* ip) {
  return "<key time=\"" + std::to_string(time) + "\" ipType=\"" + ip + "\"><curve>4 1 -4 -1</curve><value>" + value +
         "</value></key>";
}

std::string Attr(const char* tag, const std::string& keys) {
  return std::string("<attribute tag=\"") + tag + "\">" + keys + "</attribute>";
}

// A 40-part figure: parts form a binary tree; every part has several animated attributes.
std::string FigurePack() {
  std::string parts, animes;
  for (int i = 0; i < 40; ++i) {
    // Parent indices come from (i - 1) / 2: part 0 gets -1 as the root, parts 1 and 2 get 0, and
    // part 39 gets 19. A parent therefore stands before its children in the list.
    const std::string name = "p" + std::to_string(i);
    parts += "<value><name>" + name + "</name><arrayIndex>" + std::to_string(i) + "</arrayIndex><parentIndex>" +
             std::to_string(i ? (i - 1) / 2 : -1) + "</parentIndex><type>normal</type><alphaBlendType>" +
             (i % 3 ? "mix" : "add") + "</alphaBlendType></value>";
    // Keys run from 0 to 59, the last frame of the 60-frame clip. PRIO repeats every seven parts
    // (3, 10 and 17 all get 3), so priority order differs from list order and the sort has ties to
    // deal with.
    std::string attributes =
        Attr("CELL", Key(0, "<name>a</name>", "none") + Key(30, "<name>b</name>", "none")) +
        Attr("HIDE", Key(0, "0", "none")) + Attr("POSX", Key(0, "0", "linear") + Key(59, "12", "linear")) +
        Attr("POSY", Key(0, "0", "hermite") + Key(59, "-8", "hermite")) +
        Attr("ROTZ", Key(0, "0", "bezier") + Key(59, "45", "bezier")) +
        Attr("SCLX", Key(0, "1", "acceleration") + Key(59, "1.5", "acceleration")) +
        Attr("ALPH", Key(0, "1", "deceleration") + Key(59, "0.5", "deceleration")) +
        Attr("PRIO", Key(0, std::to_string(i % 7), "none"));
    // Ten parts get colour keys and eight get corner offsets; parts 0 and 20 get both. The colour
    // keys also change target, from the whole part to a single corner.
    if (i % 4 == 0)
      attributes += Attr("VCOL", Key(0, "<target>whole</target><color><rgba>FFFF8040</rgba><rate>1</rate></color>",
                                     "linear") +
                                     Key(59, "<target>vertex</target><LT><rgba>80FFFFFF</rgba></LT>", "linear"));
    if (i % 5 == 0)
      attributes += Attr("VERT", Key(0, "<LT>1 2</LT><RT>0 0</RT><LB>0 0</LB><RB>-1 -2</RB>", "linear") +
                                     Key(59, "<LT>0 0</LT><RT>2 2</RT><LB>0 0</LB><RB>0 0</RB>", "linear"));
    animes += "<partAnime><partName>" + name + "</partName><attributes>" + attributes + "</attributes></partAnime>";
  }
  return "<SpriteStudioAnimePack><name>figure</name><settings><fps>60</fps><frameCount>60</frameCount>"
         "<sortMode>prio</sortMode></settings><Model><partList>" + parts +
         "</partList></Model><cellmapNames><value>figure.ssce</value></cellmapNames><animeList><anime><name>walk"
         "</name><partAnimes>" + animes + "</partAnimes></anime></animeList></SpriteStudioAnimePack>";
}

class Figures {
 public:
  // The files and folder settings must be in place before the first Create. A failed load stops
  // the loop and leaves fewer than 50 models, which the benchmark checks for.
  Figures() {
    folder_ = std::filesystem::temp_directory_path() / "vostrel_bench_articulated";
    std::filesystem::create_directories(folder_ / "articulated");
    Write("figure.ssae", FigurePack());
    Write("figure.ssce", "<SpriteStudioCellMap><name>figure</name><cells><cell><name>a</name><pos>0 0</pos>"
                         "<size>16 16</size><pivot>0 0</pivot></cell><cell><name>b</name><pos>16 0</pos><size>8 24"
                         "</size><pivot>0.25 -0.5</pivot><rotated>1</rotated></cell></cells></SpriteStudioCellMap>");
    Write("figure.sspj", "<SpriteStudioProject><cellmapNames><value>figure.ssce</value></cellmapNames><animepackNames>"
                         "<value>figure.ssae</value></animepackNames></SpriteStudioProject>");
    platform::SetProgramFolder(folder_.string());
    SetResourceFolders("PellumorWorks\\Vostrel");
    articulated::InitMirrorMatrices();
    for (int i = 0; i < 50; ++i) {
      auto model = articulated::CArticulated::Create(GetResourcePath(20, "figure"), 1);
      if (!model) break;
      // Start offsets run from 0 to 49 * 0.013 = 0.637, so the models are not all in the same pose
      // in a given frame.
      model->SetAnimation(model->ResolveAnimation("walk"), true, i * 0.013);
      models.push_back(model);
    }
  }
  ~Figures() {
    // The models go first, while the program folder is still set and their files still exist; left
    // to member destruction, they would be released after both were gone.
    models.clear();
    platform::SetProgramFolder("");
    std::filesystem::remove_all(folder_);
  }
  std::vector<std::shared_ptr<articulated::CArticulated>> models;

 private:
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // anything loads it.
  void Write(const char* name, const std::string& text) { std::ofstream(folder_ / "articulated" / name) << text; }
  std::filesystem::path folder_;
};

void BM_PoseFiftyFigures(benchmark::State& state) {
  g_LogEnabled = 0;
  Figures figures;
  if (figures.models.size() != 50) {
    state.SkipWithError("the figure did not load");
    return;
  }
  auto frame = [&] {
    for (auto& model : figures.models) {
      model->Update(1.0 / 60);
      model->Refresh();
    }
  };
  // The 120 steps of 1/60 add up to 2, twice the length of 60 frames at 60 fps.
  for (int i = 0; i < 120; ++i) frame();  // every pose once, pools and lists at their sizes
  const long long before = g_allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  // Read before the counters are filled, because inserting into that map allocates. It is an
  // average, yet a single allocation still shows: 1 in 500 frames gives 0.002, which is above
  // zero.
  const double perFrame = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
  state.counters["allocations_per_frame"] = perFrame;
  state.counters["parts_drawn"] = static_cast<double>(figures.models[0]->DrawList().size());
  if (perFrame > 0) state.SkipWithError("a steady frame allocated");
  g_LogEnabled = 1;
}
BENCHMARK(BM_PoseFiftyFigures)->Unit(benchmark::kMicrosecond);

}  // namespace
