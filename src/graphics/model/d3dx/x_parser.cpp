/*
 * Reads an X file in one pass: Run checks the 16-byte header, unpacks a compressed body and picks
 * a lexer, then Parser pulls tokens from it. Templates join the set as they are read, so a
 * template must come before its first use. A data object is read by walking its template, which
 * appends the packed values to the object's bytes; objects nested in it become its children.
 * References are collected on the way and resolved at the end of the input, so they may point
 * forward. Limits on depth, array counts and total values keep the work in proportion to the
 * input.
 */
#include <algorithm>
#include <cstring>

#include "graphics/model/d3dx/x_document.h"
#include "graphics/model/d3dx/x_mszip.h"
#include "platform/result_codes.h"

namespace d3dx {

namespace {

// Bounds the recursion of Values, which goes one level down for each nested template member.
constexpr int kMaxTemplateDepth = 16;
// Bounds the recursion of Object through child objects.
constexpr int kMaxObjectDepth = 64;
// Counts saturate here, which leaves ample room in 64 bits to add one capped value to another.
constexpr std::uint64_t kValueCap = std::uint64_t{1} << 40;

// Testing by division keeps the product from wrapping: for a = 2^30 and b = 2^20, kValueCap / b is
// 2^20, a is larger, and the result is the cap. Zero is handled first because it would be a
// divisor, and so that an empty dimension gives zero however large the others are.
std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > kValueCap / b ? kValueCap : a * b;
}

// A range test, so it depends on the order of the XTok values between Word and CString.
bool IsPrimitive(XTok t) { return t >= XTok::Word && t <= XTok::CString; }
bool IsIntegerPrimitive(XTok t) {
  return t == XTok::Word || t == XTok::Dword || t == XTok::Char || t == XTok::UChar || t == XTok::SWord ||
         t == XTok::SDword;
}
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsSeparator(XTok t) { return t == XTok::Comma || t == XTok::Semicolon; }

// A reference waiting for the end of the input. The child is kept as an index because the parent's
// children vector may still grow and move; the parent pointer stays good because the document owns
// each object through its own unique_ptr.
struct PendingReference {
  XData* parent;
  std::size_t index;
  std::string name;
  bool hasGuid;
  GUID guid;
};

// A recursive-descent parser for one run. A null doc_ means that only templates are accepted. The
// first failure is stored in hr_ and error_, and each caller returns at once, so state left
// half-updated by a failure is not used again.
class Parser {
 public:
  // The budget grows with the input: 1,000 remaining gives 16 * 1,000 + 65,536 = 81,536 values.
  Parser(XLexer& lexer, XTemplateSet& templates, XDocument* doc)
      : lexer_(lexer), templates_(templates), doc_(doc), budget_(16 * std::uint64_t{lexer.Remaining()} + 65536) {}

  HRESULT File() {
    for (;;) {
      XToken* t;
      if (!Peek(&t)) return hr_;
      if (t->type == XTok::End) break;
      if (IsSeparator(t->type)) {
        Drop();
      } else if (t->type == XTok::Template) {
        if (FAILED(Template())) return hr_;
      } else if (t->type == XTok::Name && doc_) {
        XData* object = nullptr;
        if (FAILED(Object(0, &object))) return hr_;
        doc_->topLevel.push_back(object);
      } else {
        return Fail(D3DXFERR_PARSEERROR, doc_ ? "expected a template or a data object" : "expected a template");
      }
    }
    // Resolved only now, when every named object is known.
    return doc_ ? ResolveReferences() : S_OK;
  }

  const std::string& error() const { return error_; }

 private:
  // Token access with one token of look-ahead.
  bool Peek(XToken** t) {
    if (!havePeek_) {
      std::string message;
      if (!lexer_.Next(&peek_, &message)) {
        Fail(D3DXFERR_PARSEERROR, message);
        return false;
      }
      havePeek_ = true;
    }
    *t = &peek_;
    return true;
  }
  // The token stays in peek_ until the lexer is called again, so a pointer from Peek must be used
  // up before the next Peek.
  void Drop() { havePeek_ = false; }
  bool Take(XToken* out) {
    XToken* t;
    if (!Peek(&t)) return false;
    *out = std::move(*t);
    Drop();
    return true;
  }
  bool Expect(XTok type, const char* what, XToken* out = nullptr) {
    XToken t;
    if (!Take(&t)) return false;
    if (t.type != type) {
      Fail(D3DXFERR_PARSEERROR, std::string("expected ") + what);
      return false;
    }
    if (out) *out = std::move(t);
    return true;
  }
  bool SkipSeparators() {
    XToken* t;
    while (Peek(&t) && IsSeparator(t->type)) Drop();
    // The loop ends both at an ordinary token and on a lexer error; hr_ tells them apart.
    return SUCCEEDED(hr_);
  }
  HRESULT Fail(HRESULT hr, const std::string& message) {
    // Later failures do not replace the first one. The place is that of the last token read, which
    // may be the look-ahead.
    if (SUCCEEDED(hr_)) {
      hr_ = hr;
      error_ = lexer_.Where() + ": " + message;
    }
    return hr_;
  }

  HRESULT Template() {
    Drop();
    XToken name;
    if (!Expect(XTok::Name, "a template name", &name) || !Expect(XTok::OBrace, "'{'")) return hr_;
    auto t = std::make_shared<XTemplate>();
    t->name = name.text;
    XToken guid;
    if (!Expect(XTok::Guid, "the template's GUID", &guid)) return hr_;
    t->guid = guid.guid;
    for (;;) {
      XToken* p;
      if (!Peek(&p)) return hr_;
      if (p->type == XTok::CBrace) {
        Drop();
        break;
      }
      if (p->type == XTok::OBracket) {
        if (FAILED(Restrictions())) return hr_;
        continue;
      }
      if (FAILED(Member(t.get()))) return hr_;
    }
    // Sums the fewest values of the members. An array sized by a member counts as 0, since that
    // count may be 0, and once a dimension gives 0 the product stays 0. A DWORD, a FLOAT array
    // [4][4] and an array sized by the DWORD give 1 + 16 + 0 = 17.
    t->minValues = 0;
    for (const XMember& m : t->members) {
      std::uint64_t each = m.type ? m.type->minValues : (m.primitive == XTok::Void ? 0 : 1);
      if (m.isArray) {
        for (const auto& d : m.dimensions) each = d.member >= 0 ? 0 : SaturatingMul(each, d.constant);
      }
      t->minValues = std::min(kValueCap, t->minValues + each);
    }
    // Added only after its closing brace, so a template cannot contain itself and template nesting
    // has no cycles.
    templates_.Add(std::move(t));
    return S_OK;
  }

  // "[...]" or "[Name <guid>, ...]": which children the template allows. Not enforced.
  HRESULT Restrictions() {
    Drop();
    for (;;) {
      XToken t;
      if (!Take(&t)) return hr_;
      if (t.type == XTok::CBracket) return S_OK;
      // Without this test a list that is never closed would loop forever, since the binary lexer
      // keeps returning the same empty token at the end of its input.
      if (t.type == XTok::End) return Fail(D3DXFERR_PARSEERROR, "unterminated restriction list");
    }
  }

  HRESULT Member(XTemplate* t) {
    XMember m;
    XToken token;
    if (!Take(&token)) return hr_;
    if (token.type == XTok::Array) {
      m.isArray = true;
      if (!Take(&token)) return hr_;
    }
    if (IsPrimitive(token.type)) {
      m.primitive = token.type;
    } else if (token.type == XTok::Name) {
      m.type = templates_.FindShared(token.text);
      if (!m.type) return Fail(D3DXFERR_BADTYPE, "unknown template \"" + token.text + "\"");
      // A template of primitives has depth 1, one that holds it has depth 2, and so on up to the
      // limit.
      t->depth = std::max(t->depth, m.type->depth + 1);
      if (t->depth > kMaxTemplateDepth) return Fail(D3DXFERR_BADTYPE, "templates nested too deeply");
    } else {
      return Fail(D3DXFERR_PARSEERROR, "expected a member type");
    }
    XToken* p;
    if (!Peek(&p)) return hr_;
    if (p->type == XTok::Name) {
      m.name = p->text;
      Drop();
    } else if (m.isArray) {
      return Fail(D3DXFERR_PARSEERROR, "an array member needs a name");
    }
    // Only arrays take brackets; after a plain member a '[' fails at the semicolon check below.
    while (m.isArray) {
      if (!Peek(&p)) return hr_;
      if (p->type != XTok::OBracket) break;
      Drop();
      XToken size;
      if (!Take(&size)) return hr_;
      XMember::Dimension d;
      if (size.type == XTok::Integer) {
        d.constant = size.integer;
      } else if (size.type == XTok::Name) {
        // Only members already in the list are searched, so the count has been read by the time
        // Values needs it. It must be a single integer; if names repeat, the latest member wins.
        for (std::size_t i = 0; i < t->members.size(); ++i) {
          const XMember& earlier = t->members[i];
          if (earlier.name == size.text && !earlier.isArray && IsIntegerPrimitive(earlier.primitive))
            d.member = static_cast<int>(i);
        }
        if (d.member < 0) return Fail(D3DXFERR_BADARRAYSIZE, "array size \"" + size.text + "\" is not a member");
      } else {
        return Fail(D3DXFERR_BADARRAYSIZE, "expected an array size");
      }
      m.dimensions.push_back(d);
      if (!Expect(XTok::CBracket, "']'")) return hr_;
    }
    if (m.isArray && m.dimensions.empty()) return Fail(D3DXFERR_BADARRAYSIZE, "array without a size");
    if (!Expect(XTok::Semicolon, "';'")) return hr_;
    t->members.push_back(std::move(m));
    return S_OK;
  }

  // Both callers have already peeked a Name, so the first token is the type's name. What follows
  // is an optional object name, the brace, an optional GUID, the template's values, and then
  // children and references until the closing brace.
  HRESULT Object(int depth, XData** out) {
    if (depth >= kMaxObjectDepth) return Fail(D3DXFERR_PARSEERROR, "data objects nested too deeply");
    XToken typeName;
    if (!Take(&typeName)) return hr_;
    auto type = templates_.FindShared(typeName.text);
    if (!type) return Fail(D3DXFERR_BADTYPE, "unknown template \"" + typeName.text + "\"");
    auto object = std::make_unique<XData>();
    XData* data = object.get();
    // Handing over ownership before the contents are read puts a parent ahead of its children in
    // objects; data stays valid when the vector grows.
    doc_->objects.push_back(std::move(object));
    data->type = type;
    XToken* p;
    if (!Peek(&p)) return hr_;
    if (p->type == XTok::Name) {
      data->name = p->text;
      Drop();
    }
    if (!Expect(XTok::OBrace, "'{'") || !Peek(&p)) return hr_;
    if (p->type == XTok::Guid) {
      data->hasId = true;
      data->id = p->guid;
      Drop();
    }
    if (FAILED(Values(*type, &data->bytes, 0))) return hr_;
    for (;;) {
      if (!SkipSeparators() || !Peek(&p)) return hr_;
      if (p->type == XTok::CBrace) {
        Drop();
        break;
      }
      if (p->type == XTok::OBrace) {
        if (FAILED(Reference(data))) return hr_;
      } else if (p->type == XTok::Name) {
        XData* child = nullptr;
        if (FAILED(Object(depth + 1, &child))) return hr_;
        data->children.push_back({child, false});
      } else {
        return Fail(D3DXFERR_PARSEERROR, "unexpected value in \"" + type->name + "\"");
      }
    }
    // Registered at the closing brace, so a nested object comes before the object around it when
    // both have the same name.
    if (!data->name.empty()) named_.emplace(data->name, data);
    *out = data;
    return S_OK;
  }

  HRESULT Reference(XData* parent) {
    Drop();
    PendingReference r{parent, parent->children.size(), {}, false, {}};
    XToken* p;
    if (!Peek(&p)) return hr_;
    if (p->type == XTok::Name) {
      r.name = p->text;
      Drop();
      if (!Peek(&p)) return hr_;
    }
    if (p->type == XTok::Guid) {
      r.hasGuid = true;
      r.guid = p->guid;
      Drop();
    }
    if (r.name.empty() && !r.hasGuid) return Fail(D3DXFERR_BADDATAREFERENCE, "empty reference");
    if (!Expect(XTok::CBrace, "'}' after a reference")) return hr_;
    // The empty child holds the reference's place in file order until ResolveReferences fills in
    // the object.
    parent->children.push_back({nullptr, true});
    pending_.push_back(std::move(r));
    return S_OK;
  }

  HRESULT ResolveReferences() {
    for (const PendingReference& r : pending_) {
      XData* target = nullptr;
      if (!r.name.empty()) {
        // Equal keys in a multimap keep their insertion order, so lower_bound finds the object
        // with that name that was closed first.
        auto it = named_.lower_bound(r.name);
        if (it != named_.end() && it->first != r.name) it = named_.end();
        if (it != named_.end()) target = it->second;
      }
      // The GUID is tried only when the name is missing or matches nothing.
      if (!target && r.hasGuid) {
        for (const auto& o : doc_->objects)
          if (o->hasId && o->id == r.guid) target = o.get();
      }
      if (!target) {
        hr_ = D3DXFERR_BADDATAREFERENCE;
        error_ = "reference to unknown object \"" + r.name + "\"";
        return hr_;
      }
      r.parent->children[r.index].object = target;
    }
    return S_OK;
  }

  HRESULT Values(const XTemplate& t, std::vector<std::uint8_t>* bytes, int depth) {
    // The members' integer values, which size later arrays: one stack for every level, so
    // the many small instances of a mesh (its vectors and faces) take no storage of their own.
    const std::size_t base = counts_.size();
    // This instance's values start at base and are reached by index, because nested calls resize
    // counts_ and may move it.
    counts_.resize(base + t.members.size(), 0);
    for (std::size_t i = 0; i < t.members.size(); ++i) {
      const XMember& m = t.members[i];
      std::uint64_t n = 1;
      // Dimensions multiply: a count member of 5 and a constant 3 give 15 elements, and a count of
      // 0 skips the loop below. The + 1 in the limit allows for a token already in the look-ahead,
      // which Remaining no longer counts.
      if (m.isArray) {
        for (const auto& d : m.dimensions)
          n = SaturatingMul(n, d.member >= 0 ? counts_[base + d.member] : d.constant);
        // Every element needs input of its own, so a count beyond the input is a lie.
        if (n > lexer_.Remaining() + 1)
          return Fail(D3DXFERR_BADARRAYSIZE, "array \"" + m.name + "\" larger than the file");
      }
      for (std::uint64_t k = 0; k < n; ++k) {
        // Elements of empty templates read no input; the budget stops arrays of them.
        if (budget_-- == 0) return Fail(D3DXFERR_BADARRAYSIZE, "data larger than the file");
        if (m.type) {
          if (FAILED(Values(*m.type, bytes, depth + 1))) return hr_;
        } else {
          std::uint64_t v = 0;
          if (FAILED(Value(m.primitive, bytes, &v))) return hr_;
          // Only integer primitives give a value here; floats and strings leave 0, and Member does
          // not let them size an array.
          counts_[base + i] = v;
        }
      }
    }
    // Drops this level's values so that the caller's are on top again.
    counts_.resize(base);
    return S_OK;
  }

  HRESULT Value(XTok type, std::vector<std::uint8_t>* bytes, std::uint64_t* integer) {
    if (type == XTok::Void) return S_OK;
    // The value is read where the look-ahead holds it (no copy of the token).
    XToken* t;
    // Separators are skipped before a value and not matched to the members, so those after the
    // last value are left for the caller.
    if (!SkipSeparators() || !Peek(&t)) return hr_;
    auto put = [bytes](const void* p, std::size_t n) {
      const auto* b = static_cast<const std::uint8_t*>(p);
      bytes->insert(bytes->end(), b, b + n);
    };
    switch (type) {
      case XTok::Float:
      case XTok::Double:
        // An integer token will do for a float member, since the binary lexer fills real for
        // integers too.
        if (t->type != XTok::Integer && t->type != XTok::Real) return Fail(D3DXFERR_BADVALUE, "expected a number");
        if (type == XTok::Float) {
          const float f = static_cast<float>(t->real);
          put(&f, 4);
        } else {
          put(&t->real, 8);
        }
        Drop();
        return S_OK;
      case XTok::LpStr:
      case XTok::CString:
      case XTok::Unicode:
        if (t->type != XTok::String) return Fail(D3DXFERR_BADVALUE, "expected a string");
        // The extra byte is the terminator that XDataReader::Str looks for.
        put(t->text.c_str(), t->text.size() + 1);
        Drop();
        return S_OK;
      default:
        break;
    }
    if (t->type != XTok::Integer) return Fail(D3DXFERR_BADVALUE, "expected an integer");
    *integer = t->integer;
    const std::size_t size = type == XTok::Word || type == XTok::SWord ? 2 : type == XTok::Char || type == XTok::UChar ? 1 : 4;
    // 258 (0x0102) in a WORD is stored as the bytes 02 01.
    put(&t->integer, size);  // little-endian host: the low bytes come first
    Drop();
    return S_OK;
  }

  XLexer& lexer_;
  XTemplateSet& templates_;
  XDocument* doc_;
  XToken peek_;
  bool havePeek_ = false;
  HRESULT hr_ = S_OK;
  std::string error_;
  // A multimap, because object names need not be unique.
  std::multimap<std::string, XData*> named_;
  std::vector<PendingReference> pending_;
  std::vector<std::uint64_t> counts_;
  // Shared by the whole parse; each primitive value and each template instance read in Values
  // takes one.
  std::uint64_t budget_;
};

// Header layout: "xof " at 0, four version digits at 4, the format at 8 and the float size at 12.
// "xof 0303txt 0032" passes as text with 4-byte floats. Templates read before a failure stay in
// the set.
HRESULT Run(const void* data, std::size_t size, XTemplateSet& templates, XDocument* doc, std::string* error) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (!data || size < 16 || std::memcmp(bytes, "xof ", 4) != 0) {
    *error = "not an X file";
    return D3DXFERR_BADFILETYPE;
  }
  for (int i = 4; i < 8; ++i)
    if (bytes[i] < '0' || bytes[i] > '9') {
      *error = "bad version";
      return D3DXFERR_BADFILEVERSION;
    }
  int floatBytes = 0;
  if (std::memcmp(bytes + 12, "0032", 4) == 0) floatBytes = 4;
  if (std::memcmp(bytes + 12, "0064", 4) == 0) floatBytes = 8;
  if (!floatBytes) {
    *error = "bad float size";
    return D3DXFERR_BADFILEFLOATSIZE;
  }
  std::unique_ptr<XLexer> lexer;
  const bool text = std::memcmp(bytes + 8, "txt ", 4) == 0 || std::memcmp(bytes + 8, "tzip", 4) == 0;
  const bool binary = std::memcmp(bytes + 8, "bin ", 4) == 0 || std::memcmp(bytes + 8, "bzip", 4) == 0;
  const std::uint8_t* body = bytes + 16;
  std::size_t bodySize = size - 16;
  std::vector<std::uint8_t> inflated;  // the body of a compressed file, alive while parsing
  // The second letter separates "tzip" and "bzip" from "txt " and "bin ".
  if ((text || binary) && bytes[9] == 'z') {
    if (!InflateXBody(body, bodySize, &inflated, error)) return D3DXFERR_BADFILE;
    body = inflated.data();
    bodySize = inflated.size();
  }
  if (text) {
    lexer = MakeTextLexer(reinterpret_cast<const char*>(body), bodySize);
  } else if (binary) {
    lexer = MakeBinaryLexer(body, bodySize, floatBytes);
  } else {
    *error = "unsupported format \"" + std::string(reinterpret_cast<const char*>(bytes + 8), 4) + "\"";
    return D3DXFERR_BADFILETYPE;
  }
  Parser parser(*lexer, templates, doc);
  const HRESULT hr = parser.File();
  if (FAILED(hr)) *error = parser.error();
  return hr;
}

}  // namespace

void XTemplateSet::Add(std::shared_ptr<const XTemplate> t) {
  const std::string name = t->name;
  // An entry with exactly this name is replaced; objects and members that share the old template
  // keep it alive.
  byName_[name] = std::move(t);
}

// The set's own share keeps the returned pointer valid after the temporary one is gone.
const XTemplate* XTemplateSet::FindByName(const std::string& name) const { return FindShared(name).get(); }

std::shared_ptr<const XTemplate> XTemplateSet::FindShared(const std::string& name) const {
  auto it = byName_.find(name);
  // An exact match wins; the slower scan that ignores case runs only without one.
  if (it != byName_.end()) return it->second;
  // Exporters spell the standard names in their own letter case ("TextureFileName").
  for (const auto& [known, t] : byName_)
    if (known.size() == name.size() &&
        std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) { return AsciiLower(a) == AsciiLower(b); }))
      return t;
  return nullptr;
}

const XTemplate* XTemplateSet::FindByGuid(const GUID& guid) const {
  for (const auto& [name, t] : byName_)
    if (t->guid == guid) return t.get();
  return nullptr;
}

HRESULT ParseXFile(const void* data, std::size_t size, const XTemplateSet& registered, XDocument* out,
                   std::string* error) {
  // The file's own templates go into this copy, so registered stays unchanged. The templates
  // themselves are shared, not copied.
  out->templates = registered;
  return Run(data, size, out->templates, out, error);
}

HRESULT RegisterXTemplates(XTemplateSet* set, const void* data, std::size_t size, std::string* error) {
  // With no document, File rejects data objects, so Object never meets a null doc_.
  return Run(data, size, *set, nullptr, error);
}

}  // namespace d3dx
