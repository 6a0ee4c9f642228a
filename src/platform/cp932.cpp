/*
 * Walks and compares text in which a character takes one or two bytes. A trail byte can have the
 * value of an ASCII letter, so the functions go forward from a known character start and never
 * judge a byte alone.
 */
#include "platform/cp932.h"

const char* Cp932CharNext(const char* p, const char* end) {
  if (p >= end) return end;
  if (IsCp932LeadByte(static_cast<unsigned char>(*p)) && p + 1 < end) return p + 2;
  return p + 1;
}

// Scans from the start, since a byte before p does not show whether it is a trail byte. Returns
// start when p is there already.
const char* Cp932CharPrev(const char* start, const char* p) {
  const char* prev = start;
  for (const char* q = start; q < p;) {
    prev = q;
    q = Cp932CharNext(q, p);
  }
  return prev;
}

std::size_t Cp932FitLength(std::string_view text, std::size_t limit) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  const char* cut = begin;
  while (cut < end && *cut) {
    const char* next = Cp932CharNext(cut, end);
    // Never splits a character: two double-byte characters with a limit of 3 give 2.
    if (static_cast<std::size_t>(next - begin) > limit) break;
    cut = next;
  }
  return static_cast<std::size_t>(cut - begin);
}

std::string Cp932ToLower(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsCp932LeadByte(c)) {
      // Skips the trail byte, which may look like a capital.
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + ('a' - 'A'));
    }
  }
  return out;
}

int Cp932CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  bool trailA = false;
  while (i < a.size() && i < b.size()) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    // Fold only when both sides are at a character start; a trail byte compares raw.
    bool fold = !trailA;
    if (fold) {
      if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
      if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    // Tracking one side is enough, because the loop goes on only while both match.
    trailA = !trailA && IsCp932LeadByte(static_cast<unsigned char>(a[i]));
    ++i;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
