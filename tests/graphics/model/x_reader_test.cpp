/*
 * Builds X files in memory as text, as binary tokens and as deflated blocks, and checks what the
 * parser makes of them. Parse runs a file against the standard templates and fills an XDocument,
 * whose objects hold a type, a name, packed value bytes and children. The equivalence tests read
 * the same content in two encodings and expect equal objects. The refusal tests expect a result
 * code together with a piece of the error text. BinaryWriter and Compress produce the encodings,
 * so no sample files are needed.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/model/d3dx/x_data_reader.h"
#include "graphics/model/d3dx/x_document.h"
#include "graphics/model/d3dx/x_guids.h"
#include "platform/result_codes.h"

namespace {

using namespace d3dx;

// The parser is always given a string to write to; a caller that passes no error gets the text
// thrown away.
HRESULT Parse(const std::string& text, XDocument* doc, std::string* error = nullptr) {
  std::string ignored;
  return ParseXFile(text.data(), text.size(), StandardXTemplates(), doc, error ? error : &ignored);
}

// The binary encoding, written token by token.
class BinaryWriter {
 public:
  // The header is 16 bytes with no line end after it, so the first token starts at offset 16.
  BinaryWriter() { bytes_.assign({'x', 'o', 'f', ' ', '0', '3', '0', '3', 'b', 'i', 'n', ' ', '0', '0', '3', '2'}); }
  // Tokens and counts are copied as they lie in memory, which gives the low byte first that the
  // format wants on a little-endian machine. Besides the kinds written below, the tests use 10 for
  // an opening brace and 11 for a closing one.
  BinaryWriter& Token(WORD t) { return Put(&t, 2); }
  // The length goes before the characters and no zero follows: Name("F") is 2 + 4 + 1 = 7 bytes.
  BinaryWriter& Name(const std::string& s) {
    Token(1);
    const DWORD n = static_cast<DWORD>(s.size());
    return Put(&n, 4).Put(s.data(), s.size());
  }
  // Unlike a name, a string value is followed by a separator; token 20 is the semicolon.
  BinaryWriter& String(const std::string& s) {
    Token(2);
    const DWORD n = static_cast<DWORD>(s.size());
    return Put(&n, 4).Put(s.data(), s.size()).Token(20);
  }
  // One list may run across several members of a template; the reader deals the values out. The
  // list for a mesh with one triangle, {1, 3, 0, 1, 2}, holds the face count, the corner count and
  // the three indices.
  BinaryWriter& Integers(std::vector<DWORD> v) {
    Token(6);
    const DWORD n = static_cast<DWORD>(v.size());
    return Put(&n, 4).Put(v.data(), v.size() * 4);
  }
  BinaryWriter& Floats(std::vector<float> v) {
    Token(7);
    const DWORD n = static_cast<DWORD>(v.size());
    return Put(&n, 4).Put(v.data(), v.size() * 4);
  }
  BinaryWriter& Put(const void* p, std::size_t n) {
    bytes_.append(static_cast<const char*>(p), n);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The compressed form of a plain X file: its header with "tzip"/"bzip", the whole size, then
// blocks of at most `block` bytes, each deflated with the bytes before it as its dictionary.
std::string Compress(const std::string& plain, std::size_t block) {
  std::string out = plain.substr(0, 16);
  // Replaces the four characters at offset 8, "txt " or "bin ", and leaves the float size at
  // offset 12 as it was.
  out.replace(8, 4, plain.compare(8, 3, "txt") == 0 ? "tzip" : "bzip");
  // The stated size counts the 16 header bytes too, although they are not compressed.
  const DWORD whole = static_cast<DWORD>(plain.size());
  out.append(reinterpret_cast<const char*>(&whole), 4);
  for (std::size_t at = 16; at < plain.size(); at += block) {
    const std::size_t n = std::min(block, plain.size() - at);
    z_stream z{};
    // Negative window bits make zlib write raw deflate data, without its own header and checksum.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The dictionary reaches back no further than the header's end and at most 32768 bytes, the
    // deflate window. The first block gets none; with blocks of 700 the second starts at 716 and
    // gets the 700 bytes before it.
    const std::size_t keep = std::min<std::size_t>(at - 16, 32768);
    if (keep) deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(plain.data() + at - keep), static_cast<uInt>(keep));
    // Room for the worst case, so that a single deflate call with Z_FINISH completes the block.
    std::string packed(deflateBound(&z, n) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data() + at));
    z.avail_in = static_cast<uInt>(n);
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    // First the size after inflation, then the stored size, which includes the two bytes of "CK"
    // but not these four.
    const WORD sizes[2] = {static_cast<WORD>(n), static_cast<WORD>(packed.size() + 2)};
    out.append(reinterpret_cast<const char*>(sizes), 4).append("CK").append(packed);
  }
  return out;
}

// ASSERT needs a void function and leaves only this helper, so the calling test goes on after a
// count that differs.
void ExpectSameObjects(const XDocument& a, const XDocument& b) {
  ASSERT_EQ(a.objects.size(), b.objects.size());
  for (std::size_t i = 0; i < a.objects.size(); ++i) {
    EXPECT_EQ(a.objects[i]->type->name, b.objects[i]->type->name);
    EXPECT_EQ(a.objects[i]->name, b.objects[i]->name);
    EXPECT_EQ(a.objects[i]->bytes, b.objects[i]->bytes) << a.objects[i]->type->name;
  }
}

// Returns the first child of the type, whether it is nested in place or a reference, and null if
// there is none.
const XData* Child(const XData& d, const GUID& type) {
  for (const auto& c : d.children)
    if (c.object->Is(type)) return c.object;
  return nullptr;
}

}  // namespace

TEST(XReader, TextObjectsWithChildrenReferencesAndTheFilesOwnTemplates) {
  const std::string text = R"(xof 0303txt 0032
template Tagged { <11111111-2222-3333-4444-555555555555> STRING tag; WORD small; DWORD n; array FLOAT v[n]; }
Material Red { 1.0;0.0;0.0;1.0;; 5.0; 0;0;0;; 0;0;0;; TextureFilename { "red.png"; } }
Frame Outer {
  Tagged { "hello"; 513; 3; 1.5, -2, 3e1; }
  # a comment, then a nested frame
  Frame Inner { { Red } }
}
)";
  XDocument doc;
  ASSERT_EQ(Parse(text, &doc), S_OK);
  // Red and Outer; the template declaration is not an object.
  ASSERT_EQ(doc.topLevel.size(), 2u);
  const XData& outer = *doc.topLevel[1];
  EXPECT_TRUE(outer.Is(kTidFrame));
  EXPECT_EQ(outer.name, "Outer");
  ASSERT_EQ(outer.children.size(), 2u);
  const XData& tagged = *outer.children[0].object;
  EXPECT_EQ(tagged.type->name, "Tagged");
  // The values lie packed without padding: 6 bytes for "hello" with its zero, 2 for the WORD, 4
  // for the DWORD and 12 for the floats, 24 in all.
  XDataReader r(tagged.bytes);
  std::string tag;
  WORD small = 0;
  DWORD n = 0;
  float v[3];
  ASSERT_TRUE(r.Str(&tag));
  // The WORD is copied by hand, and a second reader then starts two bytes further on to read the
  // remaining members.
  std::memcpy(&small, r.Here(), 2);
  XDataReader rest(r.Here() + 2, r.Left() - 2);
  ASSERT_TRUE(rest.U32(&n) && rest.Floats(v, 3));
  EXPECT_EQ(tag, "hello");
  // 513 is 0x0201, so a lost high byte would show as 1 and swapped bytes as 258.
  EXPECT_EQ(small, 513);
  EXPECT_EQ(n, 3u);
  EXPECT_FLOAT_EQ(v[0], 1.5f);
  EXPECT_FLOAT_EQ(v[1], -2.0f);
  EXPECT_FLOAT_EQ(v[2], 30.0f);
  // Nothing may be left over, which shows that no padding was added.
  EXPECT_EQ(rest.Left(), 0u);
  const XData& inner = *outer.children[1].object;
  ASSERT_EQ(inner.children.size(), 1u);
  EXPECT_TRUE(inner.children[0].isReference);
  // Compares pointers: the reference must lead to the very object at the top level, not to a copy.
  EXPECT_EQ(inner.children[0].object, doc.topLevel[0]);
  EXPECT_NE(Child(*doc.topLevel[0], kTidTextureFilename), nullptr);
}

TEST(XReader, BinaryFileReadsLikeItsTextForm) {
  const std::string text = R"(xof 0303txt 0032
Frame F { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 4,5,6,1;; }
  Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "t.png"; } } } } }
)";
  BinaryWriter b;
  b.Name("Frame").Name("F").Token(10);
  b.Name("FrameTransformMatrix").Token(10).Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}).Token(11);
  b.Name("Mesh").Name("M").Token(10).Integers({3}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Integers({1, 3, 0, 1, 2});
  b.Name("MeshMaterialList").Token(10).Integers({1, 1, 0});
  // The text form writes these as whole numbers, but the template's members are floats, so both
  // must end up as the same 11 floats: 4 + 1 + 3 + 3.
  b.Name("Material").Token(10).Floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
  b.Name("TextureFilename").Token(10).String("t.png").Token(11);
  // Closes Material, MeshMaterialList, Mesh and Frame; TextureFilename was closed on its own line.
  b.Token(11).Token(11).Token(11).Token(11);
  XDocument fromText, fromBinary;
  ASSERT_EQ(Parse(text, &fromText), S_OK);
  std::string error;
  ASSERT_EQ(Parse(b.bytes(), &fromBinary, &error), S_OK) << error;
  ASSERT_EQ(fromText.objects.size(), fromBinary.objects.size());
  for (std::size_t i = 0; i < fromText.objects.size(); ++i) {
    EXPECT_EQ(fromText.objects[i]->type->name, fromBinary.objects[i]->type->name);
    EXPECT_EQ(fromText.objects[i]->name, fromBinary.objects[i]->name);
    EXPECT_EQ(fromText.objects[i]->bytes, fromBinary.objects[i]->bytes) << fromText.objects[i]->type->name;
  }
}

TEST(XReader, MalformedFilesAreRefusedWithTheirPlace) {
  struct Case {
    const char* name;
    std::string data;
    HRESULT expected;
    const char* message;  // part of the error text
  };
  const std::string head = "xof 0303txt 0032\n";
  std::string hugeBinary = "xof 0303bin 0032";
  // An integer list that claims 0x7FFFFFFF entries. The length is given because the literal
  // contains zero bytes, at which a plain C string would end.
  hugeBinary += std::string("\x06\x00\xff\xff\xff\x7f", 6);  // an integer list far longer than the file
  // Most cases break one rule each. The sizes matter most: 4000000000 elements must be refused
  // against the file's length instead of being allocated, and elements of a template without
  // members take no input at all, so the file's length alone does not bound 4000000 of them.
  const Case cases[] = {
      {"empty", "", D3DXFERR_BADFILETYPE, "not an X file"},
      {"short header", "xof 03", D3DXFERR_BADFILETYPE, "not an X file"},
      {"bad float size", "xof 0303txt 0016", D3DXFERR_BADFILEFLOATSIZE, "float size"},
      {"unknown format", "xof 0303zzz 0032", D3DXFERR_BADFILETYPE, "unsupported format \"zzz \""},
      {"compressed without its size", "xof 0303tzip0032", D3DXFERR_BADFILE, "without its size"},
      {"unknown template", head + "Nonsense { 1; }", D3DXFERR_BADTYPE, "line 2: unknown template \"Nonsense\""},
      {"truncated object", head + "Frame F {\n Header { 1; 0; 1; }", D3DXFERR_PARSEERROR, "line 3"},
      {"truncated values", head + "Header { 1; 0;", D3DXFERR_BADVALUE, "expected an integer"},
      {"unterminated string", head + "TextureFilename { \"abc", D3DXFERR_PARSEERROR, "unterminated string"},
      {"array larger than the file", head + "Mesh { 4000000000; 1;2;3;; }", D3DXFERR_BADARRAYSIZE, "larger than the file"},
      {"number running into a name", head + "Header { .5x; 1; 2; }", D3DXFERR_BADVALUE, "expected an integer"},
      {"text where a number belongs", head + "Header { 1; two; 3; }", D3DXFERR_BADVALUE, "expected an integer"},
      {"reference to nothing", head + "Frame F { { Missing } }", D3DXFERR_BADDATAREFERENCE, "\"Missing\""},
      {"array of empty elements",
       head + "template E { <11111111-2222-3333-4444-555555555556> }\n"
              "template L { <11111111-2222-3333-4444-555555555557> DWORD n; array E e[n]; }\nL { 4000000; }",
       D3DXFERR_BADARRAYSIZE, ""},
      {"size from an unknown member",
       head + "template A { <11111111-2222-3333-4444-555555555558> array DWORD v[count]; }", D3DXFERR_BADARRAYSIZE,
       "\"count\""},
      {"binary list longer than the file", hugeBinary, D3DXFERR_PARSEERROR, "truncated"},
      {"binary run of empty lists", std::string("xof 0303bin 0032") + [] {
         std::string lists;
         // Lists without entries give the reader nothing to return, 200000 times over. It has to
         // skip them in a loop, as one level of recursion per list could use up the stack.
         for (int i = 0; i < 200000; ++i) lists += std::string("\x06\x00\x00\x00\x00\x00", 6);
         return lists + std::string("\x0a\x00", 2);
       }(), D3DXFERR_PARSEERROR, "expected a template"},
      {"binary unknown token", std::string("xof 0303bin 0032\x63\x00", 18), D3DXFERR_PARSEERROR, "unknown token"},
  };
  for (const Case& c : cases) {
    XDocument doc;
    std::string error;
    EXPECT_EQ(Parse(c.data, &doc, &error), c.expected) << c.name << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

TEST(XReader, DeeplyNestedObjectsAndTemplatesStopBeforeTheStackDoes) {
  std::string frames = "xof 0303txt 0032\n";
  // None of these frames is closed, so the file is also truncated; the message checked below shows
  // that the depth limit was met first.
  for (int i = 0; i < 5000; ++i) frames += "Frame {";
  XDocument doc;
  std::string error;
  EXPECT_EQ(Parse(frames, &doc, &error), D3DXFERR_PARSEERROR);
  EXPECT_NE(error.find("nested too deeply"), std::string::npos);

  std::string templates = "xof 0303txt 0032\ntemplate T0 { <00000000-0000-0000-0000-000000000000> DWORD x; }\n";
  // Each template holds one member of the template before it, so T39 nests 39 levels above T0. The
  // padded number gives each its own GUID of the right length.
  for (int i = 1; i < 40; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "template T%d { <00000000-0000-0000-0000-%012d> T%d a; }\n", i, i, i - 1);
    templates += line;
  }
  // A set of its own keeps these templates out of the standard ones.
  XTemplateSet set;
  EXPECT_EQ(RegisterXTemplates(&set, templates.data(), templates.size(), &error), D3DXFERR_BADTYPE);
}

TEST(XReader, CompressedFormsReadLikeTheirPlainForms) {
  // Many frames alike, so that blocks refer back into the block before them.
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < 300; ++i)
    text += "Frame F" + std::to_string(i) + " { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, " +
            std::to_string(i) + ",0,0,1;; } }\n";
  BinaryWriter b;
  for (int i = 0; i < 300; ++i) {
    b.Name("Frame").Name("F" + std::to_string(i)).Token(10).Name("FrameTransformMatrix").Token(10);
    b.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(i), 0, 0, 1}).Token(11).Token(11);
  }
  // Once from text to "tzip" and once from binary to "bzip".
  for (const std::string& plain : {text, b.bytes()}) {
    XDocument expected;
    ASSERT_EQ(Parse(plain, &expected), S_OK);
    ASSERT_EQ(expected.topLevel.size(), 300u);
    // 32768 is the largest block allowed: the text, about 23 KB, fits in one, while the binary
    // form, about 37 KB, takes two. Blocks of 700 give long chains in which each block after the
    // first depends on the bytes before it.
    for (std::size_t block : {std::size_t{32768}, std::size_t{700}}) {
      XDocument doc;
      std::string error;
      const std::string packed = Compress(plain, block);
      ASSERT_LT(packed.size(), plain.size() / 4);
      ASSERT_EQ(Parse(packed, &doc, &error), S_OK) << error;
      ExpectSameObjects(expected, doc);
    }
  }
}

TEST(XReader, DamagedCompressedFilesAreRefusedWithTheirPlace) {
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < 100; ++i) text += "Frame F" + std::to_string(i) + " { }\n";
  // The cases below edit fixed offsets in this file: the whole size at 16, the first block's
  // inflated size at 20, its stored size at 22, "CK" at 24 and deflate data from 26. Cutting at 24
  // plus the stored size therefore ends the file exactly after the first block.
  const std::string good = Compress(text, 500);
  // Works on a copy, so each case starts from the undamaged file.
  auto edit = [&](auto change) {
    std::string s = good;
    change(s);
    return s;
  };
  // The plain file has 1407 bytes in blocks of 500, so the first block already runs past a stated
  // 100. The huge size is more than deflate could ever expand a file this small to.
  const DWORD huge = 0x7FFFFFFF, tooSmall = 100;
  // Two edits are less plain than the rest: 0xff at the start of deflate data selects the reserved
  // block type 3, which no decoder accepts, and the bytes 0x01 0x80 state an inflated size of
  // 0x8001 = 32769, one more than 32 KiB.
  struct Case {
    const char* name;
    std::string data;
    const char* message;
  } cases[] = {
      {"block without its signature", edit([](std::string& s) { s[24] = 'X'; }), "bad compressed block at offset 20"},
      {"cut after a block", good.substr(0, 24 + static_cast<unsigned char>(good[22]) + 256 * static_cast<unsigned char>(good[23])),
       "cut short"},
      {"cut inside a block", good.substr(0, good.size() - 10), "bad compressed block"},
      {"damaged deflate data", edit([](std::string& s) { std::fill(s.begin() + 26, s.begin() + 60, '\xff'); }),
       "damaged compressed block at offset 20"},
      {"more data than stated", edit([&](std::string& s) { std::memcpy(&s[16], &tooSmall, 4); }), "runs past"},
      {"size beyond any inflation", edit([&](std::string& s) { std::memcpy(&s[16], &huge, 4); }), "impossible size"},
      {"block larger than 32 KiB", edit([](std::string& s) { s[20] = 0x01, s[21] = (char)0x80; }), "bad compressed"},
  };
  for (const Case& c : cases) {
    XDocument doc;
    std::string error;
    EXPECT_EQ(Parse(c.data, &doc, &error), D3DXFERR_BADFILE) << c.name << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

TEST(XReader, TemplateNamesOfAnyLetterCaseFindTheirTemplate) {
  // Exporters write "TextureFileName" and the like for the standard templates.
  const std::string text = "xof 0303txt 0032\n"
                           "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFileName { \"a.png\"; } }\n"
                           "frame F { }\n";
  XDocument doc;
  std::string error;
  ASSERT_EQ(Parse(text, &doc, &error), S_OK) << error;
  // The search goes by GUID, so a hit shows that the other spelling led to the standard template
  // itself.
  EXPECT_NE(Child(*doc.topLevel[0], kTidTextureFilename), nullptr);
  EXPECT_TRUE(doc.topLevel[1]->Is(kTidFrame));
}

TEST(XReader, ValuesArePackedWithEachLevelsOwnArraySizes) {
  // Arrays sized by members of their own instance, inside instances whose arrays are sized by
  // theirs; and the token kinds a value may follow (names, strings, GUIDs, reals, integers).
  const std::string templates = "xof 0303txt 0032\n"
                                "template In { <11111111-2222-3333-4444-000000000001> DWORD n; array WORD w[n]; }\n"
                                "template Out { <11111111-2222-3333-4444-000000000002> DWORD k; array In items[k]; "
                                "DWORD m; array DWORD tail[m]; }\n"
                                "template Grid { <11111111-2222-3333-4444-000000000003> DWORD rows; DWORD cols; "
                                "array FLOAT cell[rows][cols]; STRING label; }\n";
  // Builds the expected bytes, 32-bit values first and then 16-bit ones, with no padding between
  // or after them.
  auto words = [](std::initializer_list<std::uint32_t> dwords, std::initializer_list<std::uint16_t> after = {}) {
    std::vector<std::uint8_t> b;
    for (std::uint32_t v : dwords) b.insert(b.end(), reinterpret_cast<const std::uint8_t*>(&v),
                                            reinterpret_cast<const std::uint8_t*>(&v) + 4);
    for (std::uint16_t v : after) b.insert(b.end(), reinterpret_cast<const std::uint8_t*>(&v),
                                           reinterpret_cast<const std::uint8_t*>(&v) + 2);
    return b;
  };
  auto grid = [&words](std::uint32_t rows, std::uint32_t cols, std::initializer_list<float> v, const char* label) {
    std::vector<std::uint8_t> b = words({rows, cols});
    for (float f : v) b.insert(b.end(), reinterpret_cast<const std::uint8_t*>(&f), reinterpret_cast<const std::uint8_t*>(&f) + 4);
    // The extra byte is the terminating zero, which the packed form keeps.
    b.insert(b.end(), label, label + std::strlen(label) + 1);
    return b;
  };
  // The parts are k = 2 with an item of n = 1, then an item of n = 3, then m = 2 with its tail: 10
  // + 10 + 12 = 32 bytes. If an inner n replaced k or m, the counts after it would go wrong.
  std::vector<std::uint8_t> nested;
  for (const auto& part : {words({2, 1}, {7}), words({3}, {8, 9, 10}), words({2, 11, 12})})
    nested.insert(nested.end(), part.begin(), part.end());
  // Grid takes rows * cols cells, so 2 and 2 need four floats. With k = 0 the items add no bytes
  // and m follows k directly. A GUID after the opening brace identifies the object and must not
  // appear among its values.
  const struct {
    const char* name;
    std::string body;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"inner sizes leave the outer ones alone", "Out { 2; 1; 7;, 3; 8, 9, 10;; 2; 11, 12; }", nested},
      {"two sizes of one array", "Grid { 2; 2; 1, 2.5, -3, 4e0; \"g\"; }", grid(2, 2, {1, 2.5f, -3, 4}, "g")},
      {"an empty array between values", "Out { 0; ; 1; 5; }", words({0, 1, 5})},
      {"values after a name, a GUID and a real", "Grid Named { <11111111-2222-3333-4444-555555555555> 1; 1; 0.5; \"x\"; }",
       grid(1, 1, {0.5f}, "x")},
  };
  for (const auto& c : cases) {
    XDocument doc;
    std::string error;
    ASSERT_EQ(Parse(templates + c.body, &doc, &error), S_OK) << c.name << ": " << error;
    // The three templates in front of the body must not count as objects.
    ASSERT_EQ(doc.topLevel.size(), 1u) << c.name;
    EXPECT_EQ(doc.topLevel[0]->bytes, c.bytes) << c.name;
  }
}
