// Compiling animation command texts. Everything here is bounded by the command buffer:
// a text can name huge pattern ranges, so every word written is counted first.
#include "graphics/sprite/sprite_compile.h"

#include <cmath>
#include <cstring>

#include "core/log.h"

namespace {

using namespace sprite_format;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return Lower(c) >= 'a' && Lower(c) <= 'z'; }

// Truncated towards zero and kept in 16 bits, as the stream stores numbers.
std::int64_t Truncated(float value) {
  // Converting NaN or an out-of-range double to an integer is undefined, and a very long run of
  // digits can produce either, so both are settled before the cast.
  if (std::isnan(value)) return 0;
  const double t = std::trunc(static_cast<double>(value));
  if (t > 1e15) return static_cast<std::int64_t>(1e15);
  if (t < -1e15) return static_cast<std::int64_t>(-1e15);
  return static_cast<std::int64_t>(t);
}
// Keeps the low 16 bits: -3 becomes 0xFFFD and 65537 becomes 1.
std::uint16_t Word(std::int64_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

void SkipSeparators(const char*& p, const char* end) {
  while (p < end && (*p == ',' || *p == ' ')) ++p;
}

// Appends the animations to one shared word stream in a single pass over each text. Frame time and
// length start afresh per animation, while sound slots keep counting through the whole file. A
// false from any method ends the compilation with the reason in `error_`.
class Compiler {
 public:
  Compiler(bool spx, const SpriteSoundMaker& makeSound, CompiledSpriteAnimations& out, std::string& error)
      : spx_(spx), makeSound_(makeSound), out_(out), error_(error) {}

  bool Animation(const SpriteAnimationRecord& record) {
    // Kept as an index, since the vector may move its words as it grows.
    const std::size_t block = out_.words.size();
    out_.blocks.push_back(block);
    // Holds the place of the block's byte length, which is known only once the end word is
    // written.
    if (!Put(0)) return false;
    const std::string name = record.name.substr(0, strnlen(record.name.c_str(), kAnimationNameSize));
    // Running up to and including size() always stores a terminating zero: "AB" takes two words,
    // the second of them 0, and "ABC" also takes two. SpriteBlockCommands relies on this padding
    // to find the commands.
    for (std::size_t i = 0; i <= name.size(); i += 2) {
      const auto lo = static_cast<unsigned char>(name[i]);
      const auto hi = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0u;
      if (!Put(static_cast<std::uint16_t>(lo | hi << 8))) return false;
    }
    length_ = 0;
    if (!Text(record.text.data(), record.text.data() + record.text.size())) return false;
    if (!Put(kEndWord)) return false;
    // The length word counts itself: a block named "AB" with an empty text has 4 words and stores
    // 8.
    out_.words[block] = static_cast<std::uint16_t>((out_.words.size() - block) * 2);
    out_.lengths.push_back(length_);
    return true;
  }

 private:
  bool Put(std::uint16_t word) {
    if (out_.words.size() >= kCommandBufferSize / 2) {
      error_ = "the compiled animations outgrow the 65536-byte command buffer";
      return false;
    }
    out_.words.push_back(word);
    return true;
  }
  bool PutPattern(std::int64_t number) {
    // The player tells patterns from markers by value alone, so the test is made on the truncated
    // word that would be stored.
    if (Word(number) >= kFirstMarkerWord) {
      error_ = "a pattern number falls on the list markers";
      return false;
    }
    length_ += duration_;
    return Put(Word(number));
  }
  bool PutFloat(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return Put(static_cast<std::uint16_t>(bits)) && Put(static_cast<std::uint16_t>(bits >> 16));
  }

  // Reads the commands s (frame time), p (pattern list) and m (movement) in either letter case. A
  // frame time applies to the patterns after it, so "s" must precede the "p" it is meant for.
  bool Text(const char* p, const char* end) {
    duration_ = kDefaultFrameMs;
    const std::size_t commands = out_.words.size();
    for (;;) {
      while (p < end && (static_cast<unsigned char>(*p) <= 32 || *p == ',')) ++p;
      if (p == end) return true;
      const char c = Lower(*p++);
      if (c == 's') {
        SkipSeparators(p, end);
        // A missing number reads as 0.
        duration_ = Word(Truncated(ParseSpriteNumber(&p, end)));
        if (!Put(kDurationWord) || !Put(duration_)) return false;
      } else if (c == 'p') {
        if (!PatternList(p, end)) return false;
      } else if (c == 'm') {
        if (!Put(kMoveWord)) return false;
        for (int i = 0; i < (spx_ ? 3 : 2); ++i) {
          SkipSeparators(p, end);
          const float v = ParseSpriteNumber(&p, end);
          if (!(spx_ ? PutFloat(v) : Put(Word(Truncated(v))))) return false;
        }
      } else {
        // Anything else ends the text and leaves the animation empty.
        out_.words.resize(commands);
        // The text still counts as compiled, so one bad animation does not fail the file. Sounds
        // already made for it keep their slots.
        length_ = 0;
        return true;
      }
    }
  }

  // Reads numbers, ranges, event letters and sound names until a character that fits none of them,
  // which is left for Text to take as the next command. A line break therefore ends the list.
  bool PatternList(const char*& p, const char* end) {
    if (!Put(kPatternListWord)) return false;
    std::int64_t previous = 0;
    while (p < end) {
      const char c = *p;
      if (c == ',' || c == ' ') {
        ++p;
      } else if (IsDigit(c)) {
        previous = Word(Truncated(ParseSpriteNumber(&p, end)));
        if (!PutPattern(previous)) return false;
      } else if (c == '-') {
        ++p;
        // The range goes on from the number before it: "3-6" stores 3, then 4, 5 and 6. The end is
        // not cut to 16 bits, so a huge range runs until PutPattern or Put refuses a word instead
        // of wrapping round.
        const std::int64_t last = Truncated(ParseSpriteNumber(&p, end));
        for (std::int64_t k = previous + 1; k <= last; ++k)
          if (!PutPattern(k)) return false;
        previous = last;
      } else if (IsLetter(c) && !std::strchr("spmn", Lower(c))) {
        if (!Put(kEventWord) || !Put(static_cast<std::uint16_t>(Lower(c) - 'a'))) return false;
        ++p;
      } else if (c == '(') {
        const char* close = static_cast<const char*>(std::memchr(p, ')', end - p));
        if (!close) {
          // An unclosed name ends the list and the text.
          p = end;
          break;
        }
        const std::string name(p + 1, close);
        p = close + 1;
        if (!Sound(name)) return false;
      } else {
        break;
      }
    }
    // Also written after an unclosed name, because the player scans for this word without any
    // other limit.
    return Put(kListEndWord);
  }

  bool Sound(const std::string& name) {
    // Every sound item creates its own sound in the next slot, also for a name heard before.
    std::vector<std::string>& names = out_.soundNames;
    const std::size_t slot = names.size();
    // A sound that cannot be had is left out and compilation goes on. Its slot stays free for the
    // next name, which keeps slot numbers equal to positions in `soundNames`.
    if (slot >= static_cast<std::size_t>(kMaxSounds)) return true;
    if (name.size() > kMaxSoundNameLength) {
      LogPrint("LoadSpriteData: error: sound name longer than 67 characters \"%s\"", name.c_str());
      return true;
    }
    if (!makeSound_ || !makeSound_(name, static_cast<int>(slot))) return true;
    names.push_back(name);
    return Put(kSoundWord) && Put(static_cast<std::uint16_t>(slot));
  }

  bool spx_;
  const SpriteSoundMaker& makeSound_;
  CompiledSpriteAnimations& out_;
  std::string& error_;
  std::uint16_t duration_ = kDefaultFrameMs;
  std::uint32_t length_ = 0;
};

}  // namespace

// Collects all digits as one whole number and divides once at the end: "-12.5" gives 125 with one
// decimal, hence -12.5. Without digits the result is 0.
float ParseSpriteNumber(const char** cursor, const char* end) {
  const char* p = *cursor;
  auto more = [&] { return end == nullptr || p < end; };
  const bool negative = more() && *p == '-';
  if (negative) ++p;
  double digits = 0;
  int decimals = 0;
  while (more() && IsDigit(*p)) digits = digits * 10 + (*p++ - '0');
  if (more() && *p == '.') {
    ++p;
    for (; more() && IsDigit(*p); ++p, ++decimals) digits = digits * 10 + (*p - '0');
  }
  *cursor = p;
  const double value = digits / std::pow(10.0, decimals);
  return static_cast<float>(negative ? -value : value);
}

std::string UpperSpriteName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// On failure `out` keeps what was compiled so far, including the names of sounds already made.
bool CompileSpriteAnimations(const std::vector<SpriteAnimationRecord>& animations, bool spx,
                             const SpriteSoundMaker& makeSound, CompiledSpriteAnimations* out,
                             std::string* error) {
  *out = CompiledSpriteAnimations{};
  Compiler compiler(spx, makeSound, *out, *error);
  for (const SpriteAnimationRecord& a : animations)
    if (!compiler.Animation(a)) return false;
  out->words.shrink_to_fit();
  return true;
}

const std::uint16_t* SpriteBlockCommands(const std::uint16_t* block) {
  const auto* name = reinterpret_cast<const unsigned char*>(block + 1);
  std::size_t length = 0;
  while (name[length] != 0) ++length;
  return block + 1 + (length + 2) / 2;
}
