/*
 * Implements a backtracking matcher for Lua patterns and the string functions built on it. Each
 * call sets up its own MatchState, then tries the pattern at successive start positions through
 * Match, which recurses for captures and repetitions and returns the end of the match or null.
 * Captures live in that shared state, so a branch that fails must undo what it recorded before
 * another is tried. Work is charged to Count along the way, which consults the watchdog. Errors
 * leave through luaL_error and do not come back to the matcher.
 */
#include "script/pattern_match.h"

#include <cctype>
#include <cstring>

#include "script/script_watchdog.h"

namespace pattern_match {

constexpr char kEscape = '%';
// Any of these in a pattern sends find to the matcher instead of PlainFind. A lone ')' is not
// among them, so find looks for it literally, while match raises an error for it.
constexpr char kSpecials[] = "^$*+?.([%-";
constexpr int kMaxCaptures = 32;
constexpr int kUnfinished = -1;  // a capture whose ')' is not reached yet
// Both markers are negative, so they cannot collide with a real capture length, which is zero or
// more.
constexpr int kPosition = -2;    // "()": the position, not a text
// Nested items of one match; deeper patterns fail as too complex instead of using up the stack.
constexpr int kMaxDepth = 200;
// Steps between two looks at the watchdog. A step is an item tried or a byte scanned: a
// bracket class costs its length each time a character is tried against it, a comparison
// (a plain find's needle, a back-reference) the bytes it compares, so that no step costs
// more than its own bytes whatever the script gives.
constexpr std::size_t kStepsPerCheck = std::size_t{1} << 16;
// Long comparisons are made in pieces of this size, each counted before it is made.
constexpr std::size_t kComparePiece = 4096;

// The pointers lead into a Lua string that the caller keeps on the stack or in an upvalue, which
// keeps them valid. Only capture entries below level hold meaningful data.
struct MatchState {
  const char* src_init;
  const char* src_end;
  lua_State* L;
  int level;
  int depth;
  std::size_t steps;
  struct {
    const char* init;
    std::ptrdiff_t len;
  } capture[kMaxCaptures];
};

unsigned char U(char c) { return static_cast<unsigned char>(c); }

// CheckScriptTime may not return, so callers keep nothing here that needs cleaning up. The counter
// survives Reset, so many short attempts in one call still add up to a check.
void Count(MatchState* ms, std::size_t steps) {
  ms->steps += steps;
  if (ms->steps >= kStepsPerCheck) {
    ms->steps = 0;
    CheckScriptTime(ms->L);
  }
}

// Whether the n bytes at a and b are the same, compared piece by piece.
bool SameBytes(MatchState* ms, const char* a, const char* b, std::size_t n) {
  while (n > 0) {
    // 10000 bytes are compared as 4096, 4096 and 1808, with a chance to stop before each piece.
    const std::size_t piece = n < kComparePiece ? n : kComparePiece;
    Count(ms, piece);
    if (std::memcmp(a, b, piece) != 0) return false;
    a += piece;
    b += piece;
    n -= piece;
  }
  return true;
}

// Searches from the newest capture down, so brackets nest: in "((a)b)" the first ')' closes level
// 1 and the second level 0. Position captures are never unfinished and are passed over.
int CaptureToClose(MatchState* ms) {
  for (int level = ms->level - 1; level >= 0; --level)
    if (ms->capture[level].len == kUnfinished) return level;
  return luaL_error(ms->L, "invalid pattern capture");
}

// Takes the digit as a character: '1' becomes index 0, while '0' becomes -1 and is refused. A
// capture still open has no length yet, so it cannot be referred to either.
int CheckCapture(MatchState* ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == kUnfinished)
    return luaL_error(ms->L, "invalid capture index");
  return l;
}

// Returns the position just after one single-character item, where a repetition sign may stand.
// The set loop consumes one character before it looks for ']', so in "[]]" the first ']' is a
// member and the second closes the set.
const char* ClassEnd(MatchState* ms, const char* p) {
  switch (*p++) {
    case kEscape:
      if (*p == '\0') luaL_error(ms->L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      do {  // look for a ']'
        if (*p == '\0') luaL_error(ms->L, "malformed pattern (missing ']')");
        if (*(p++) == kEscape && *p != '\0') p++;  // skip escapes (e.g. "%]")
      } while (*p != ']');
      return p + 1;
    default:
      return p;
  }
}

// An upper-case letter negates its class: 'D' accepts whatever 'd' refuses. Other characters stand
// for themselves, so "%." matches a dot. c must be an unsigned byte value, as the cctype functions
// require.
bool MatchClass(int c, int cl) {
  bool res;
  switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = c == 0; break;
    default: return cl == c;
  }
  return std::islower(cl) ? res : !res;
}

// p at the '[', ec at the closing ']'.
bool MatchBracketClass(int c, const char* p, const char* ec) {
  bool sig = true;
  if (*(p + 1) == '^') {
    sig = false;
    p++;
  }
  while (++p < ec) {
    if (*p == kEscape) {
      p++;
      if (MatchClass(c, U(*p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      // A '-' makes a range only with a character after it inside the set. In "[a-z]" p jumps to
      // 'z' and the lower bound is read two back; in "[a-]" both 'a' and '-' are plain members.
      p += 2;
      if (U(*(p - 2)) <= c && c <= U(*p)) return sig;
    } else if (U(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

bool SingleMatch(int c, const char* p, const char* ep) {
  switch (*p) {
    case '.': return true;
    case kEscape: return MatchClass(c, U(*(p + 1)));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return U(*p) == c;
  }
}

const char* Match(MatchState* ms, const char* s, const char* p);

// p is at the two delimiters. On "(a(b)c)d" with "()" the depth goes 1, 2, 1, 0 and the result
// points at 'd'. The closing delimiter is tested first, so equal delimiters end at the next
// occurrence instead of nesting.
const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
  if (*p == '\0' || *(p + 1) == '\0') luaL_error(ms->L, "unbalanced pattern");
  if (s >= ms->src_end || *s != *p) return nullptr;
  const char b = *p;
  const char e = *(p + 1);
  int cont = 1;
  const char* from = s;
  while (++s < ms->src_end) {
    if (*s == e) {
      if (--cont == 0) {
        Count(ms, static_cast<std::size_t>(s - from));
        return s + 1;
      }
    } else if (*s == b) {
      cont++;
    }
  }
  Count(ms, static_cast<std::size_t>(s - from));
  return nullptr;
}

// What trying one character against the single class at p (ending at ep) costs: its length.
std::size_t ClassCost(const char* p, const char* ep) { return static_cast<std::size_t>(ep - p); }

// Greedy repetition, with ep at the repetition sign and ep + 1 at the rest of the pattern. For
// "a*ab" on "aab" it first takes two characters, the rest fails at 'b', then it takes one and the
// match ends at 3.
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  const std::size_t cost = ClassCost(p, ep);
  std::ptrdiff_t i = 0;
  while (s + i < ms->src_end && SingleMatch(U(*(s + i)), p, ep)) {
    i++;
    Count(ms, cost);
  }
  // Tries the longest repetition first, then one fewer each time.
  while (i >= 0) {
    const char* res = Match(ms, s + i, ep + 1);
    if (res) return res;
    i--;
  }
  return nullptr;
}

// Tries the rest of the pattern before taking each further character, so the shortest repetition
// that lets the whole match succeed wins.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  const std::size_t cost = ClassCost(p, ep);
  for (;;) {
    Count(ms, cost);
    const char* res = Match(ms, s, ep + 1);
    if (res) return res;
    if (s < ms->src_end && SingleMatch(U(*s), p, ep)) {
      s++;
    } else {
      return nullptr;
    }
  }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, int what) {
  if (ms->level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
  ms->capture[ms->level].init = s;
  ms->capture[ms->level].len = what;
  ms->level++;
  const char* res = Match(ms, s, p);
  if (!res) ms->level--;  // undo the capture
  return res;
}

// The length has to be set before the rest is matched, because a later "%1" may read it. On
// failure the capture is opened again for the caller's next attempt.
const char* EndCapture(MatchState* ms, const char* s, const char* p) {
  const int l = CaptureToClose(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = Match(ms, s, p);
  if (!res) ms->capture[l].len = kUnfinished;
  return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
  l = CheckCapture(ms, l);
  // A position capture's -2 turns into a huge unsigned length here, so a back-reference to one
  // fails the length test and never reaches the comparison.
  const std::size_t len = static_cast<std::size_t>(ms->capture[l].len);
  if (static_cast<std::size_t>(ms->src_end - s) >= len && SameBytes(ms, ms->capture[l].init, s, len)) return s + len;
  return nullptr;
}

// The match's end for the pattern at p from s, or null. Patterns end at their first zero byte,
// as Lua 5.1's do ("%z" stands for a zero byte).
const char* MatchItems(MatchState* ms, const char* s, const char* p) {
  for (;;) {
    Count(ms, 1);
    switch (*p) {
      case '(':
        if (*(p + 1) == ')') return StartCapture(ms, s, p + 2, kPosition);
        return StartCapture(ms, s, p + 1, kUnfinished);
      case ')':
        return EndCapture(ms, s, p + 1);
      case kEscape:
        if (*(p + 1) == 'b') {
          s = MatchBalance(ms, s, p + 2);
          if (!s) return nullptr;
          p += 4;
          continue;
        }
        if (*(p + 1) == 'f') {
          p += 2;
          if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
          const char* ep = ClassEnd(ms, p);
          Count(ms, ClassCost(p, ep));
          // Both ends of the subject count as a zero byte, so "%f[%w]" matches before the 'h' of
          // "hi" at the very start, without reading outside the string.
          const int previous = s == ms->src_init ? '\0' : U(*(s - 1));
          const int current = s < ms->src_end ? U(*s) : '\0';
          if (MatchBracketClass(previous, p, ep - 1) || !MatchBracketClass(current, p, ep - 1)) return nullptr;
          p = ep;
          continue;
        }
        if (std::isdigit(U(*(p + 1)))) {
          s = MatchCapture(ms, s, U(*(p + 1)));
          if (!s) return nullptr;
          p += 2;
          continue;
        }
        break;
      case '\0':
        return s;
      case '$':
        // '$' is an anchor only as the last pattern character; elsewhere it falls through and
        // matches itself.
        if (*(p + 1) == '\0') return s == ms->src_end ? s : nullptr;
        break;
      default:
        break;
    }
    // A single character class, perhaps repeated.
    const char* ep = ClassEnd(ms, p);
    Count(ms, ClassCost(p, ep));
    const bool m = s < ms->src_end && SingleMatch(U(*s), p, ep);
    switch (*ep) {
      case '?': {
        if (m) {
          const char* res = Match(ms, s + 1, ep + 1);
          if (res) return res;
        }
        // Either the character did not match or the rest failed after taking it, so the item is
        // skipped and s stays where it was.
        p = ep + 1;
        continue;
      }
      case '*': return MaxExpand(ms, s, p, ep);
      case '+': return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
      case '-': return MinExpand(ms, s, p, ep);
      default:
        if (!m) return nullptr;
        s++;
        p = ep;
        continue;
    }
  }
}

// Only captures and repetitions come through here again; plain items advance inside MatchItems'
// loop, so a long literal pattern uses one level. An error leaves depth raised, which is harmless
// as the state is dropped with the call.
const char* Match(MatchState* ms, const char* s, const char* p) {
  if (++ms->depth > kMaxDepth) luaL_error(ms->L, "pattern too complex");
  const char* res = MatchItems(ms, s, p);
  ms->depth--;
  return res;
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
  if (i >= ms->level) {
    if (i == 0) {  // no captures: the whole match
      lua_pushlstring(ms->L, s, static_cast<std::size_t>(e - s));
    } else {
      luaL_error(ms->L, "invalid capture index");
    }
    return;
  }
  const std::ptrdiff_t l = ms->capture[i].len;
  if (l == kUnfinished) luaL_error(ms->L, "unfinished capture");
  if (l == kPosition) {
    lua_pushinteger(ms->L, ms->capture[i].init - ms->src_init + 1);
  } else {
    lua_pushlstring(ms->L, ms->capture[i].init, static_cast<std::size_t>(l));
  }
}

int PushCaptures(MatchState* ms, const char* s, const char* e) {
  // Without captures a non-null s yields the whole match as one value. find passes null, because
  // it has already pushed the positions and wants explicit captures only.
  const int levels = ms->level == 0 && s ? 1 : ms->level;
  luaL_checkstack(ms->L, levels, "too many captures");
  for (int i = 0; i < levels; i++) PushOneCapture(ms, i, s, e);
  return levels;
}

void Reset(MatchState* ms) {
  ms->level = 0;
  ms->depth = 0;
}

void Init(MatchState* ms, lua_State* L, const char* s, std::size_t ls) {
  ms->L = L;
  ms->src_init = s;
  ms->src_end = s + ls;
  ms->steps = 0;
  Reset(ms);
}

// A relative string position: negative counts from the end.
std::ptrdiff_t PosRelative(std::ptrdiff_t pos, std::size_t len) {
  // With length 5, -1 becomes 5 and -10 becomes -4, then 0. FindAux subtracts one for a zero-based
  // offset and clamps it to the string.
  if (pos < 0) pos += static_cast<std::ptrdiff_t>(len) + 1;
  return pos >= 0 ? pos : 0;
}

const char* PlainFind(MatchState* ms, const char* s, std::size_t ls, const char* p, std::size_t lp) {
  if (lp == 0) return s;
  if (lp > ls) return nullptr;
  // The last start at which the needle still fits: offset 7 for 3 bytes in 10. memchr is bounded
  // by it, so the comparison that follows cannot run past the subject.
  const char* last = s + (ls - lp);
  for (const char* at = s; at <= last; ++at) {
    const char* from = at;
    at = static_cast<const char*>(std::memchr(at, *p, static_cast<std::size_t>(last - at) + 1));
    Count(ms, static_cast<std::size_t>((at ? at : last) - from) + 1);
    if (!at) return nullptr;
    if (SameBytes(ms, at + 1, p + 1, lp - 1)) return at;
  }
  return nullptr;
}

int FindAux(lua_State* L, bool find) {
  std::size_t ls = 0;
  std::size_t lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  std::ptrdiff_t init = PosRelative(luaL_optinteger(L, 3, 1), ls) - 1;
  if (init < 0) {
    init = 0;
  } else if (static_cast<std::size_t>(init) > ls) {
    init = static_cast<std::ptrdiff_t>(ls);
  }
  MatchState ms;
  Init(&ms, L, s, ls);
  if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
    const char* at = PlainFind(&ms, s + init, ls - static_cast<std::size_t>(init), p, lp);
    if (at) {
      lua_pushinteger(L, at - s + 1);
      lua_pushinteger(L, static_cast<lua_Integer>(at - s + lp));
      return 2;
    }
  } else {
    const bool anchor = *p == '^';
    if (anchor) p++;
    const char* s1 = s + init;
    // The end of the subject is tried too, so find("abc", "$") gives 4 and 3, an empty match after
    // the last character. An anchored pattern gets one attempt.
    do {
      Reset(&ms);
      const char* e = Match(&ms, s1, p);
      if (e) {
        if (find) {
          lua_pushinteger(L, s1 - s + 1);
          lua_pushinteger(L, e - s);
          return PushCaptures(&ms, nullptr, nullptr) + 2;
        }
        return PushCaptures(&ms, s1, e);
      }
    } while (s1++ < ms.src_end && !anchor);
  }
  lua_pushnil(L);
  return 1;
}

int Find(lua_State* L) { return FindAux(L, true); }
int MatchFunction(lua_State* L) { return FindAux(L, false); }

// Upvalues: the string, the pattern, the position to go on from.
int GmatchStep(lua_State* L) {
  std::size_t ls = 0;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tostring(L, lua_upvalueindex(2));
  MatchState ms;
  Init(&ms, L, s, ls);
  // The bound is inclusive to allow an empty match at the end. After that match the stored
  // position is one past the end, so the next call finishes the iteration.
  for (const char* src = s + lua_tointeger(L, lua_upvalueindex(3)); src <= ms.src_end; src++) {
    Reset(&ms);
    const char* e = Match(&ms, src, p);
    if (e) {
      lua_Integer next = e - s;
      if (e == src) next++;  // an empty match goes on one character later
      lua_pushinteger(L, next);
      lua_replace(L, lua_upvalueindex(3));
      return PushCaptures(&ms, src, e);
    }
  }
  return 0;
}

int Gmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, GmatchStep, 3);
  return 1;
}

// Expands the replacement text: "%0" is the whole match, "%1" to "%9" are captures, and an escaped
// non-digit is added as it is, so "%%" gives one '%'. Without captures "%1" is the whole match as
// well.
void AddString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  std::size_t l = 0;
  const char* news = lua_tolstring(ms->L, 3, &l);
  Count(ms, l);
  for (std::size_t i = 0; i < l; i++) {
    if (news[i] != kEscape) {
      luaL_addchar(b, news[i]);
      continue;
    }
    i++;  // the character after the escape
    if (!std::isdigit(U(news[i]))) {
      luaL_addchar(b, news[i]);
    } else if (news[i] == '0') {
      luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
    } else {
      PushOneCapture(ms, news[i] - '1', s, e);
      luaL_addvalue(b);
    }
  }
}

// The replacement is read at absolute index 3 because the buffer may keep pieces on the stack
// above the arguments. For the same reason each path leaves exactly one value on top for
// luaL_addvalue.
void AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms->L;
  switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
      AddString(ms, b, s, e);
      return;
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int n = PushCaptures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE:
      PushOneCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
  }
  if (!lua_toboolean(L, -1)) {  // nil or false: the original text stays
    lua_pop(L, 1);
    lua_pushlstring(L, s, static_cast<std::size_t>(e - s));
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(b);
}

int Gsub(lua_State* L) {
  std::size_t srcl = 0;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checkstring(L, 2);
  const int tr = lua_type(L, 3);
  // The default limit allows a match at each position including the end. It is read before the
  // buffer starts, while index 4 is still the argument.
  const lua_Integer max_s = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
  luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                "string/function/table expected");
  const bool anchor = *p == '^';
  if (anchor) p++;
  MatchState ms;
  Init(&ms, L, src, srcl);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  lua_Integer n = 0;
  while (n < max_s) {
    Reset(&ms);
    const char* e = Match(&ms, src, p);
    if (e) {
      n++;
      AddValue(&ms, &b, src, e);
    }
    // An empty match copies one character so that the loop advances: gsub("abc", "", "-") gives
    // "-a-b-c-" and 4. At the end of the subject it stops instead.
    if (e && e > src) {
      src = e;
    } else if (src < ms.src_end) {
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  luaL_addlstring(&b, src, static_cast<std::size_t>(ms.src_end - src));
  luaL_pushresult(&b);
  lua_pushinteger(L, n);
  return 2;
}

}  // namespace pattern_match

// Must run after the string library is opened, since it replaces only names already present and
// does nothing without the table.
void OpenWatchedPatterns(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "string");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  const luaL_Reg functions[] = {{"find", pattern_match::Find},
                                {"match", pattern_match::MatchFunction},
                                {"gmatch", pattern_match::Gmatch},
                                {"gfind", pattern_match::Gmatch},
                                {"gsub", pattern_match::Gsub}};
  for (const luaL_Reg& f : functions) {
    lua_getfield(L, -1, f.name);
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!present) continue;  // gfind exists only where Lua was built with it
    lua_pushcfunction(L, f.func);
    lua_setfield(L, -2, f.name);
  }
  lua_pop(L, 1);
}
