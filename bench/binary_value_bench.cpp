// Parse throughput of a large binary value document, shaped like the battle tables:
// an array of records with numbers, short keys, texts and small nested lists.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/value/binary_value_parse.h"
#include "core/value/binary_value_writer.h"

namespace {

// Times parsing of a generated document in three variants: plain, with the lower_keys flag, and
// with the writer's string table. MakeDocument encodes the records once before the loop, and
// ParseDocument parses those same bytes in each iteration. Writers nest, and the scopes make each
// inner writer end before its parent continues or finish() is called.
std::vector<std::uint8_t> MakeDocument(int records, bool string_table) {
  binary_value::writer_t root(string_table);
  {
    binary_value::writer_t list = root.begin_member_array("records");
    for (int i = 0; i < records; ++i) {
      binary_value::writer_t record = list.begin_object();
      // Keys and text values both go through write_string, so call order alone pairs them: each
      // key must be followed by exactly one value.
      record.write_string("Id");
      record.write_int(i);
      record.write_string("Name");
      record.write_string(("record name " + std::to_string(i)).c_str());
      record.write_string("Power");
      record.write_float(static_cast<float>(i) * 0.25f);
      record.write_string("Rate");
      record.write_float(0.5f);
      record.write_string("Flags");
      // The product wraps modulo 2^32 and spreads the values over the full range: record 2 gives
      // 1013904226.
      record.write_uint(static_cast<std::uint32_t>(i) * 2654435761u);
      record.write_string("Enabled");
      record.write_bool(i % 3 == 0);
      binary_value::writer_t steps = record.begin_member_array("Steps");
      for (int s = 0; s < 4; ++s) steps.write_int(i + s);
    }
  }
  return root.finish();
}

void ParseDocument(benchmark::State& state, bool string_table, bool lower_keys) {
  const std::vector<std::uint8_t> bytes = MakeDocument(static_cast<int>(state.range(0)), string_table);
  for (auto _ : state) {
    // The document and start position are new in each iteration, so the time covers building the
    // values and destroying them too.
    binary_value::document_t doc;
    const std::uint8_t* pos = bytes.data();
    binary_value::parse(doc, pos, bytes.data() + bytes.size(), lower_keys);
    benchmark::DoNotOptimize(doc.size());
  }
  // Throughput is based on encoded size, which may differ with a string table, so compare times as
  // well.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_BinaryValueParse(benchmark::State& state) { ParseDocument(state, false, false); }
void BM_BinaryValueParseLowerKeys(benchmark::State& state) { ParseDocument(state, false, true); }
void BM_BinaryValueParseStringTable(benchmark::State& state) { ParseDocument(state, true, false); }

}  // namespace

// The argument is the record count; 20000 records hold 80000 step numbers.
BENCHMARK(BM_BinaryValueParse)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryValueParseLowerKeys)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryValueParseStringTable)->Arg(20000)->Unit(benchmark::kMillisecond);
