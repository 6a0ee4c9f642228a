/*
 * Unpacks the body of a compressed X file block by block into one growing buffer. The stated size
 * is checked before memory is reserved, and each block's header is checked against the input and
 * output still left before zlib runs. One z_stream serves all blocks, reset for each and primed
 * with the latest output.
 */
#include "graphics/model/d3dx/x_mszip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/value/zstream.h"

namespace d3dx {

namespace {

constexpr std::size_t kBlock = 32768;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

struct Inflater {
  z_stream z{};
  bool open = false;
  // Runs on every return path, but ends the stream only if inflateInit2 succeeded.
  ~Inflater() {
    if (open) inflateEnd(&z);
  }
};

bool Fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

}  // namespace

bool InflateXBody(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* out, std::string* error) {
  out->clear();
  if (size < 4) return Fail(error, "compressed X file without its size");
  std::uint32_t whole = 0;
  std::memcpy(&whole, data, 4);
  if (whole < 16) return Fail(error, "compressed X file states a size of " + std::to_string(whole));
  const std::uint64_t body = whole - 16u;
  // Every packed byte inflates to at most kMaxInflateRatio bytes: a larger claim is a lie.
  if (body > kMaxInflatedXFile || body > static_cast<std::uint64_t>(size) * kMaxInflateRatio)
    return Fail(error, "compressed X file states an impossible size of " + std::to_string(whole));
  out->reserve(static_cast<std::size_t>(body));
  Inflater inf;
  if (inflateInit2(&inf.z, -MAX_WBITS) != Z_OK) return Fail(error, "cannot start inflating");
  inf.open = true;
  std::size_t at = 4;
  std::uint8_t block[kBlock];
  // at never exceeds size, so size - at cannot wrap. A stated size of exactly 16 means an empty
  // body and skips the loop.
  while (out->size() < body) {
    const std::string where = "block at offset " + std::to_string(at + 16);
    if (size - at < 6) return Fail(error, "compressed X file cut short before its " + where);
    const std::uint16_t plain = U16(data + at), packed = U16(data + at + 2);
    if (plain == 0 || plain > kBlock || packed < 2 || packed > size - at - 4 || data[at + 4] != 'C' ||
        data[at + 5] != 'K')
      return Fail(error, "bad compressed " + where);
    if (plain > body - out->size()) return Fail(error, "compressed " + where + " runs past the stated size");
    // The reset drops the history window, so the dictionary must be set after it.
    inflateReset(&inf.z);
    if (!out->empty()) {
      const std::size_t keep = std::min(out->size(), kBlock);
      inflateSetDictionary(&inf.z, out->data() + out->size() - keep, static_cast<uInt>(keep));
    }
    inf.z.next_in = const_cast<Bytef*>(data + at + 6);
    inf.z.avail_in = packed - 2u;
    inf.z.next_out = block;
    inf.z.avail_out = plain;
    // Success needs both the end of the stream and a full output, that is, exactly plain bytes.
    const int rc = inflate(&inf.z, Z_FINISH);
    if (rc != Z_STREAM_END || inf.z.avail_out != 0) return Fail(error, "damaged compressed " + where);
    out->insert(out->end(), block, block + plain);
    // packed counts the "CK" mark but not the two sizes: for packed = 100, 98 bytes are deflate
    // data and at moves by 104.
    at += 4u + packed;
  }
  return true;
}

}  // namespace d3dx
