/*
 * Builds the variant counts, weights and totals of a piece set and draws variants from them.
 * LoadPieceWeights clears the tables, probes the model files letter by letter for the counts, then
 * passes the weight file's text, or empty text, to ApplyPieceWeights. That function needs the
 * counts first: it starts from the default weights, lays the text's values over them and sums the
 * totals last. PickPieceVariant only reads the finished tables, so a weight changed later needs
 * its total summed again before the next draw.
 */
#include "dungeon/piece_weights.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"

namespace {

constexpr resource_kind kMapModels = 26;

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// atoi's reading, held to the int32 range instead of overflowing.
std::int32_t ReadInteger(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  std::int64_t value = 0;
  // The value stops growing at 2147483648, one past INT_MAX, so a long run of digits cannot
  // overflow 64 bits and -2147483648 can still be read. A field that does not begin with a number,
  // such as "x5", gives 0.
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    value = std::min<std::int64_t>(value * 10 + (field[i] - '0'), std::int64_t{INT_MAX} + 1);
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsSeparator(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// Four variants give [4, 1, 1, 1]. A count of 0 still yields one entry, [0], because list[0] is
// written in any case.
std::vector<std::int32_t> DefaultWeights(std::int32_t count) {
  std::vector<std::int32_t> list(static_cast<std::size_t>(std::max(count, 1)), 1);
  list[0] = count;
  return list;
}

std::int64_t Sum(const std::vector<std::int32_t>& list) {
  std::int64_t total = 0;
  for (const std::int32_t w : list) total += w;
  return total;
}

}  // namespace

void ApplyPieceWeights(std::string_view text, const char* file, PieceTables* tables) {
  for (int p = 1; p < kPieceTableSize; ++p) tables->weights[p] = DefaultWeights(tables->counts[p]);
  bool fromFile[kPieceTableSize] = {};
  int lineNumber = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // Steps over one separator only. In a CR LF pair the LF then gives an empty line, which is
    // skipped before the counter, so the logged line numbers count non-empty lines.
    at = end + 1;
    if (line.empty()) continue;
    ++lineNumber;
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty()) continue;
    const std::int32_t piece = ReadInteger(fields[0]);
    if (piece < 1 || piece >= kPieceTableSize) {
      LogPrint("%s: line %d: piece %d is not a piece with variants (1 to 14); the line is ignored", file,
               lineNumber, piece);
      continue;
    }
    if (fields.size() - 1 > static_cast<std::size_t>(kMaxPieceVariants))
      LogPrint("%s: line %d: piece %d lists more than %d weights; the rest are ignored", file, lineNumber, piece,
               kMaxPieceVariants);
    // The values overwrite the list in place, so weights the line does not reach stay: [3, 1, 1]
    // with the line "2 5" becomes [5, 1, 1]. A second line for the same piece continues from the
    // first one's result.
    std::vector<std::int32_t>& list = tables->weights[piece];
    for (std::size_t v = 0; v + 1 < fields.size() && v < static_cast<std::size_t>(kMaxPieceVariants); ++v) {
      std::int32_t weight = ReadInteger(fields[v + 1]);
      if (weight < 0) {
        LogPrint("%s: line %d: piece %d variant %c has the negative weight %d; read as 0", file, lineNumber, piece,
                 static_cast<char>('a' + v), weight);
        weight = 0;
      }
      // A weight past the counted variants lengthens the list, while the piece's count stays as it
      // was.
      if (list.size() <= v) list.resize(v + 1, 0);
      list[v] = weight;
    }
    fromFile[piece] = true;
  }
  for (int p = 1; p < kPieceTableSize; ++p) {
    if (fromFile[p] && tables->counts[p] > 0 && Sum(tables->weights[p]) <= 0) {
      LogPrint("%s: the weights of piece %d add up to nothing; its default weights are kept", file, p);
      tables->weights[p] = DefaultWeights(tables->counts[p]);
    }
    tables->totals[p] = Sum(tables->weights[p]);
  }
}

bool LoadPieceWeights(const char* set, PieceTables* tables) {
  *tables = PieceTables();
  if (!set || !*set) return false;
  bool any = false;
  char name[kResourcePathSize];
  for (int p = 1; p < kPieceTableSize; ++p) {
    for (int v = 0; v < kMaxPieceVariants; ++v) {
      std::snprintf(name, sizeof name, "%s_%02d%c", set, p, 'a' + v);
      const char* path = GetResourcePath(kMapModels, name);
      // The first missing letter ends the count: files a, b and d count as 2.
      if (!*path || !LocateFile(path, nullptr, nullptr)) break;
      ++tables->counts[p];
    }
    any = any || tables->counts[p] > 0;
  }
  std::snprintf(name, sizeof name, "%s_rmap.txt", set);
  const char* path = GetResourcePath(kMapModels, name);
  FileBuffer text;
  if (*path && LocateFile(path, nullptr, nullptr)) text = LoadFileBuffer(path);
  const std::string_view content =
      text ? std::string_view(reinterpret_cast<const char*>(text.data()), text.size()) : std::string_view();
  // Runs without a weight file too, since the default weights and the totals are set in there.
  ApplyPieceWeights(content, name, tables);
  return any;
}

std::int32_t PickPieceVariant(const PieceTables& tables, std::int32_t piece, std::uint32_t r) {
  if (piece < 1 || piece >= kPieceTableSize || tables.counts[piece] <= 0 || tables.totals[piece] <= 0) return -1;
  // With weights [3, 0, 1] the total is 4: remainders 0 to 2 pick variant 0, and 3 picks variant
  // 2.
  const std::int64_t draw = static_cast<std::int64_t>(r) % tables.totals[piece];
  std::int64_t sum = 0;
  const std::vector<std::int32_t>& list = tables.weights[piece];
  for (std::size_t v = 0; v < list.size(); ++v) {
    if (list[v] == 0) continue;
    sum += list[v];
    if (draw < sum) return static_cast<std::int32_t>(v);
  }
  return -1;
}
