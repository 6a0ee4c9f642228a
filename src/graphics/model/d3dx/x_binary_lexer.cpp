/*
 * Turns the body of a binary X file into the token stream the parser reads, one token per Next
 * call. Token reads a 16-bit code and its payload; for a packed list it reads just the count into
 * listLeft_, and ListValue then hands out the elements singly, so the parser cannot tell a list
 * from separate values. pos_ never passes size_, which keeps size_ - pos_ from wrapping.
 */
#include <cstdio>
#include <cstring>

#include "graphics/model/d3dx/x_token.h"

namespace d3dx {

namespace {

class BinaryLexer final : public XLexer {
 public:
  BinaryLexer(const std::uint8_t* data, std::size_t size, int floatBytes)
      : data_(data), size_(size), floatBytes_(floatBytes) {}

  bool Next(XToken* t, std::string* error) override {
    // Empty lists give no value: go on to the next token (a loop, so that runs of them
    // cannot exhaust the stack).
    bool list = false;
    do {
      if (!Token(t, error, &list)) return false;
    } while (list && listLeft_ == 0);
    return list ? ListValue(t) : true;
  }

 private:
  bool Token(XToken* t, std::string* error, bool* list) {
    *t = XToken{};
    *list = false;
    // Inside a list there is no code to read: the next bytes are an element. For a list of 3
    // integers, the first Next reads the header and one value, leaving listLeft_ at 2; the next
    // two calls take this path.
    if (listLeft_ > 0) {
      *list = true;
      return true;
    }
    start_ = pos_;
    if (pos_ >= size_) return true;
    WORD code = 0;
    if (!Read(&code, 2)) return Truncated(error);
    DWORD count = 0;
    switch (code) {
      case 1:  // name
      case 2:  // string, followed by its terminator
        if (!Read(&count, 4) || count > size_ - pos_) return Truncated(error);
        t->text.assign(reinterpret_cast<const char*>(data_ + pos_), count);
        pos_ += count;
        t->type = code == 1 ? XTok::Name : XTok::String;
        if (code == 2) {
          WORD terminator = 0;
          if (!Read(&terminator, 2)) return Truncated(error);
          // The terminator is consumed with the string and not passed on as a separator token.
          if (terminator != 19 && terminator != 20) return Bad("string without terminator", error);
        }
        return true;
      case 3:
        if (!Read(&t->integer, 4)) return Truncated(error);
        t->type = XTok::Integer;
        t->real = t->integer;
        return true;
      case 5: {
        std::uint8_t g[16];
        if (!Read(g, 16)) return Truncated(error);
        std::memcpy(&t->guid.Data1, g, 4);
        std::memcpy(&t->guid.Data2, g + 4, 2);
        std::memcpy(&t->guid.Data3, g + 6, 2);
        std::memcpy(t->guid.Data4, g + 8, 8);
        t->type = XTok::Guid;
        return true;
      }
      case 6:
      case 7: {
        if (!Read(&count, 4)) return Truncated(error);
        const std::size_t each = code == 6 ? 4 : static_cast<std::size_t>(floatBytes_);
        // Dividing avoids an overflow of count * each, and the check lets ListValue ignore the
        // results of its reads. With 20 bytes left and 8-byte floats, a count of 2 passes and 3
        // fails.
        if (count > (size_ - pos_) / each) return Truncated(error);
        listLeft_ = count;
        listReal_ = code == 7;
        *list = true;
        return true;
      }
      default:
        break;
    }
    // These codes have no payload and are cast as they stand, so the XTok values must equal the
    // codes in the file.
    if ((code >= 10 && code <= 20) || code == 31 || (code >= 40 && code <= 52)) {
      t->type = static_cast<XTok>(code);
      return true;
    }
    return Bad("unknown token " + std::to_string(code), error);
  }


 public:
  std::string Where() const override {
    char text[32];
    // data_ begins after the 16-byte file header, so 16 is added to give the offset in the
    // uncompressed file.
    std::snprintf(text, sizeof text, "offset 0x%zX", start_ + 16);
    return text;
  }

  std::size_t Remaining() const override { return size_ - pos_ + listLeft_; }

 private:
  bool Read(void* out, std::size_t n) {
    if (n > size_ - pos_) return false;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }

  bool ListValue(XToken* t) {
    start_ = pos_;
    --listLeft_;
    if (!listReal_) {
      Read(&t->integer, 4);
      t->type = XTok::Integer;
      t->real = t->integer;
    } else if (floatBytes_ == 8) {
      Read(&t->real, 8);
      t->type = XTok::Real;
    } else {
      float f = 0;
      Read(&f, 4);
      t->real = f;
      t->type = XTok::Real;
    }
    return true;
  }

  bool Truncated(std::string* error) { return Bad("truncated token", error); }
  bool Bad(std::string text, std::string* error) {
    *error = std::move(text);
    return false;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::size_t start_ = 0;
  int floatBytes_;
  DWORD listLeft_ = 0;
  bool listReal_ = false;
};

}  // namespace

std::unique_ptr<XLexer> MakeBinaryLexer(const std::uint8_t* data, std::size_t size, int floatBytes) {
  return std::make_unique<BinaryLexer>(data, size, floatBytes);
}

}  // namespace d3dx
