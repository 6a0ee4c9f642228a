// Typed conversions of binary value scalars. Payload fields are read only after they
// are known to lie before the end of the data; floats are range-checked before they
// are turned into integers, so no input can reach an undefined conversion.
#include "core/value/binary_value_convert.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "core/number_text.h"

namespace binary_value {
namespace {

// Little-endian unsigned field of 1, 2, 4 or 8 bytes.
std::uint64_t ReadLittleEndian(byte_ptr p, std::size_t width) {
  std::uint64_t v = 0;
  // The byte at offset i lands at bit 8 * i, so 0x34 0x12 reads as 0x1234. Width must not exceed
  // 8, or the shift would leave the 64-bit range; callers reject classes above 4 first.
  for (std::size_t i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

bool FieldFits(byte_ptr lead, byte_ptr end) {
  // Requires lead < end, otherwise the difference turns into a huge unsigned number. Class 3 has a
  // 4-byte field and so needs at least 5 bytes from lead. Data that follows a length field is not
  // covered by this check.
  return static_cast<std::size_t>(end - lead - 1) >= payload_size(lead[0]);
}

// What a numeric scalar holds, before it is cut or converted to the caller's type.
struct number_t {
  // The kind tells which of the three fields below is meaningful; none stands for anything that
  // could not be decoded as a number.
  enum kind_t { none, sint, uint, real } kind = none;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0.0;
};

number_t DecodeNumber(byte_ptr lead, byte_ptr end) {
  number_t n;
  // A missing, cut-off or non-numeric value comes back as kind none, which the callers turn into a
  // result that is not valid. Booleans and null end up there too, so to_int of a true value gives
  // {0, false}.
  if (!lead || lead >= end || !FieldFits(lead, end)) return n;
  const unsigned cls = class_of(*lead);
  const std::size_t width = payload_size(*lead);
  switch (type_of(*lead)) {
    case type_int:
      if (cls > 4) break;
      n.kind = number_t::sint;
      // Class 0 has no payload and means the number zero. Skipping it also avoids a shift by 64
      // bits below.
      if (cls > 0) {
        std::uint64_t raw = ReadLittleEndian(lead + 1, width);
        const unsigned shift = static_cast<unsigned>(64 - 8 * width);
        // Moves the field's sign bit to bit 63 and shifts back to extend it: the single byte 0xFE
        // is shifted by 56 both ways and becomes -2.
        n.i = static_cast<std::int64_t>(raw << shift) >> shift;
      }
      break;
    case type_uint:
      if (cls > 4) break;
      n.kind = number_t::uint;
      if (cls > 0) n.u = ReadLittleEndian(lead + 1, width);
      break;
    case type_float:
      if (cls == 0) {
        n.kind = number_t::real;
      } else if (cls == 3) {
        float f;
        std::memcpy(&f, lead + 1, 4);
        n.kind = number_t::real;
        n.d = f;
      } else if (cls == 4) {
        std::memcpy(&n.d, lead + 1, 8);
        n.kind = number_t::real;
      }
      break;
    default:
      break;
  }
  return n;
}

// A string read as a number: the text is parsed, but the result never counts as
// valid, so a text field cannot pass for a number (nor its length for one).
bool IsText(byte_ptr lead, byte_ptr end) {
  return lead && lead < end && (type_of(*lead) == type_string || type_of(*lead) == type_string_ref);
}

// Truncates a double toward zero when the result lies in [lo, hi); NaN and values
// outside fail instead of reaching an undefined conversion.
template <class T>
converted_t<T> Truncate(double d, double lo, double hi) {
  const double t = std::trunc(d);
  // Written as a negated test so that NaN, which fails each comparison, is refused. With bounds 0
  // and 2^32, -0.5 truncates to zero and passes, while -1.0 fails.
  if (!(t >= lo && t < hi)) return {};
  return {static_cast<T>(t), true};
}

// The upper limits are powers of two, which a double holds exactly. The largest 64-bit integers
// would round up to the next power, so the ranges exclude their upper end instead.
constexpr double k2p31 = 2147483648.0;
constexpr double k2p32 = 4294967296.0;
constexpr double k2p63 = 9223372036854775808.0;
constexpr double k2p64 = 18446744073709551616.0;

// The length field of a string or blob: classes 1-4, a 64-bit length uses its low 32 bits.
converted_t<std::uint32_t> LengthField(byte_ptr lead, byte_ptr end) {
  // The caller must have checked that lead is inside the data. Success says only that the field
  // was readable, not that as many data bytes follow.
  const unsigned cls = class_of(*lead);
  if (cls == 0) return {0, true};
  if (cls > 4 || !FieldFits(lead, end)) return {};
  return {static_cast<std::uint32_t>(ReadLittleEndian(lead + 1, payload_size(*lead))), true};
}

}  // namespace

converted_t<bool> to_bool(byte_ptr lead, byte_ptr end, const string_table_t*) {
  if (!lead || lead >= end) return {};
  switch (type_of(*lead)) {
    case type_false: return {false, true};
    case type_true: return {true, true};
    case type_string:
    // Text and blobs give a hint from their size class but stay not valid, so to_bool_or returns
    // its fallback for them. The string itself is not parsed, nor is a reference looked up.
    case type_binary: return {class_of(*lead) != 0, false};
    case type_string_ref: return {true, false};
    default: break;
  }
  number_t n = DecodeNumber(lead, end);
  switch (n.kind) {
    case number_t::sint: return {n.i != 0, true};
    case number_t::uint: return {n.u != 0, true};
    case number_t::real: return {n.d != 0.0, true};
    default: return {};
  }
}

converted_t<std::int64_t> to_int64(byte_ptr lead, byte_ptr end, const string_table_t* table) {
  if (IsText(lead, end)) {
    // The copy is needed because strtoll wants a terminated text and the raw bytes have no
    // terminator. Parsing stops at the first character that does not fit, so "12abc" gives 12.
    string_t text = to_text(lead, end, table).value;
    return {std::strtoll(text.c_str(), nullptr, 10), false};
  }
  number_t n = DecodeNumber(lead, end);
  switch (n.kind) {
    case number_t::sint: return {n.i, true};
    // Values of 2^63 and above keep their bits and come out negative, still marked valid: 2^64 - 1
    // becomes -1.
    case number_t::uint: return {static_cast<std::int64_t>(n.u), true};
    case number_t::real: return Truncate<std::int64_t>(n.d, -k2p63, k2p63);
    default: return {};
  }
}

converted_t<std::uint64_t> to_uint64(byte_ptr lead, byte_ptr end, const string_table_t* table) {
  if (IsText(lead, end)) {
    string_t text = to_text(lead, end, table).value;
    return {std::strtoull(text.c_str(), nullptr, 10), false};
  }
  number_t n = DecodeNumber(lead, end);
  switch (n.kind) {
    // Negative integers wrap in the same way, so -1 becomes 2^64 - 1 and is valid, whereas a float
    // of -1.0 is refused by Truncate.
    case number_t::sint: return {static_cast<std::uint64_t>(n.i), true};
    case number_t::uint: return {n.u, true};
    case number_t::real:
      // Values of 2^63 and above go through the signed range by subtracting 2^63 first.
      if (n.d >= k2p63 && n.d < k2p64)
        return {static_cast<std::uint64_t>(static_cast<std::int64_t>(n.d - k2p63)) + (std::uint64_t{1} << 63),
                true};
      return Truncate<std::uint64_t>(n.d, 0.0, k2p63);
    default: return {};
  }
}

converted_t<std::int32_t> to_int(byte_ptr lead, byte_ptr end, const string_table_t* table) {
  number_t n = DecodeNumber(lead, end);
  // Reals are handled before the 64-bit path so that they are checked against the 32-bit range: a
  // float of 3e9 fails instead of losing its upper bits.
  if (n.kind == number_t::real) return Truncate<std::int32_t>(n.d, -k2p31, k2p31);
  converted_t<std::int64_t> wide = to_int64(lead, end, table);
  if (!wide.valid && IsText(lead, end)) {
    // Saturate parsed text instead of cutting it, as a text-to-int parse does.
    std::int64_t v = wide.value;
    // The text "3000000000" yields 2147483647 here, with the result still not valid.
    v = v < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min() : v;
    v = v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max() : v;
    return {static_cast<std::int32_t>(v), false};
  }
  // Integers keep their low 32 bits and stay valid, so a stored 3000000000 comes out as
  // -1294967296.
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(wide.value)), wide.valid};
}

converted_t<std::uint32_t> to_uint(byte_ptr lead, byte_ptr end, const string_table_t* table, bool raw) {
  // Without raw, a string goes on to be parsed as a number and a blob converts to nothing.
  if (raw && lead && lead < end && (type_of(*lead) == type_string || type_of(*lead) == type_binary))
    return LengthField(lead, end);
  number_t n = DecodeNumber(lead, end);
  if (n.kind == number_t::real) return Truncate<std::uint32_t>(n.d, 0.0, k2p32);
  converted_t<std::uint64_t> wide = to_uint64(lead, end, table);
  // Parsed text is not saturated here as it is in to_int: "4294967297" is cut to 1, again not
  // valid.
  return {static_cast<std::uint32_t>(wide.value), wide.valid};
}

converted_t<double> to_double(byte_ptr lead, byte_ptr end, const string_table_t* table) {
  if (IsText(lead, end)) {
    string_t text = to_text(lead, end, table).value;
    return {ReadDouble(text.c_str(), nullptr), false};
  }
  number_t n = DecodeNumber(lead, end);
  switch (n.kind) {
    // Integers beyond 2^53 may be rounded, as 9007199254740993 becomes 9007199254740992, yet still
    // count as valid.
    case number_t::sint: return {static_cast<double>(n.i), true};
    case number_t::uint: return {static_cast<double>(n.u), true};
    case number_t::real: return {n.d, true};
    default: return {};
  }
}

converted_t<float> to_float(byte_ptr lead, byte_ptr end, const string_table_t* table) {
  converted_t<double> d = to_double(lead, end, table);
  // Doubles beyond the float range become infinities rather than an undefined narrowing.
  if (std::isfinite(d.value) && std::fabs(d.value) > std::numeric_limits<float>::max())
    return {d.value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity(),
            d.valid};
  return {static_cast<float>(d.value), d.valid};
}

// The valid flag separates real text from mere descriptions such as "(array?)", which as_string
// drops. Null and the booleans count as valid, so as_string of a null value is the word "null".
converted_t<string_t> to_text(byte_ptr lead, byte_ptr end, const string_table_t* table) {
  if (!lead || lead >= end) return {};
  const std::uint8_t t = type_of(*lead);
  const unsigned cls = class_of(*lead);
  switch (t) {
    case type_null: return {string_t("null"), true};
    case type_false: return {string_t("false"), true};
    case type_true: return {string_t("true"), true};
    case type_int:
    case type_uint: {
      number_t n = DecodeNumber(lead, end);
      if (n.kind == number_t::sint) return {string_t::format("%lld", static_cast<long long>(n.i)), true};
      if (n.kind == number_t::uint) return {string_t::format("%llu", static_cast<unsigned long long>(n.u)), true};
      return {};
    }
    case type_float: {
      number_t n = DecodeNumber(lead, end);
      if (n.kind != number_t::real) return {};
      if (cls == 0) return {string_t("0"), true};
      std::ostringstream os;
      // The stream's default precision keeps six significant digits, so 1234567.0 becomes
      // "1.23457e+06" and does not read back exactly.
      os << n.d;
      return {string_t(os.str().c_str()), true};
    }
    case type_string: {
      if (cls == 0) return {string_t(), true};
      converted_t<std::uint32_t> length = LengthField(lead, end);
      if (!length.valid) return {};
      byte_ptr data = lead + 1 + payload_size(*lead);
      // The length is compared with the bytes left before any end pointer is formed. The
      // subtraction cannot go negative, because LengthField has already confirmed that the field
      // lies before end.
      if (length.value > static_cast<std::size_t>(end - data)) return {};
      const char* text = reinterpret_cast<const char*>(data);
      return {string_t(text, text + length.value), true};
    }
    case type_string_ref: {
      std::uint64_t index = 0;
      if (cls > 4 || !FieldFits(lead, end)) return {};
      // Class 0 stands for index 0. The index stays 64 bits wide until it has been compared with
      // the table size, so a large one cannot wrap onto a valid entry.
      if (cls > 0) index = ReadLittleEndian(lead + 1, payload_size(*lead));
      if (!table || index >= table->size()) return {};
      return {(*table)[static_cast<std::size_t>(index)], true};
    }
    case type_array: return {string_t("(array?)"), false};
    case type_object: return {string_t("(object?)"), false};
    case type_binary: {
      // An unreadable length leaves the value at 0, so such a blob is described as
      // "binary(size:0)".
      converted_t<std::uint32_t> length = LengthField(lead, end);
      return {string_t::format("binary(size:%u)", length.value), false};
    }
    default: return {string_t("unknown"), false};
  }
}

byte_range_t binary_range(byte_ptr lead, byte_ptr end) {
  if (!lead || lead >= end || type_of(*lead) != type_binary) return {};
  converted_t<std::uint32_t> length = LengthField(lead, end);
  if (!length.valid) return {};
  byte_ptr data = lead + 1 + payload_size(*lead);
  if (length.value > static_cast<std::size_t>(end - data)) return {};
  // The range points into the caller's bytes and lasts only as long as they do. A class 0 blob
  // gives an empty range that is still valid, so test the flag rather than the size.
  return {data, data + length.value, true};
}

std::size_t value_span(byte_ptr lead, byte_ptr end) {
  if (!lead || lead >= end) return 0;
  const std::size_t remaining = static_cast<std::size_t>(end - lead);
  std::size_t span = 1 + payload_size(*lead);
  const std::uint8_t t = type_of(*lead);
  // A string of class 1 and length 5 spans 1 + 1 + 5 = 7 bytes. An unreadable length adds nothing,
  // and arrays and objects count without their children.
  if (t == type_string || t == type_binary) span += to_uint(lead, end, nullptr, true).value;
  // For lead < end the result is at least 1 and at most the remaining bytes, so stepping by it
  // moves forward without passing end.
  return span < remaining ? span : remaining;
}

converted_t<bool> to_bool(const document_t& node) {
  return to_bool(node.lead(), node.data_end(), node.table().get());
}
converted_t<std::int32_t> to_int(const document_t& node) {
  return to_int(node.lead(), node.data_end(), node.table().get());
}
converted_t<std::uint32_t> to_uint(const document_t& node) {
  // Leaves raw at false, so a string node is parsed as a number rather than giving its length.
  return to_uint(node.lead(), node.data_end(), node.table().get());
}
converted_t<std::int64_t> to_int64(const document_t& node) {
  return to_int64(node.lead(), node.data_end(), node.table().get());
}
converted_t<std::uint64_t> to_uint64(const document_t& node) {
  return to_uint64(node.lead(), node.data_end(), node.table().get());
}
converted_t<float> to_float(const document_t& node) {
  return to_float(node.lead(), node.data_end(), node.table().get());
}
converted_t<double> to_double(const document_t& node) {
  return to_double(node.lead(), node.data_end(), node.table().get());
}
converted_t<string_t> to_text(const document_t& node) {
  return to_text(node.lead(), node.data_end(), node.table().get());
}
byte_range_t binary_range(const document_t& node) { return binary_range(node.lead(), node.data_end()); }

std::int32_t to_int_or(const document_t* node, std::int32_t fallback) {
  if (!node) return fallback;
  converted_t<std::int32_t> v = to_int(*node);
  // A string node holding "42" also returns the fallback, because parsed text is never valid.
  return v.valid ? v.value : fallback;
}

bool to_bool_or(const document_t* node, bool fallback) {
  if (!node) return fallback;
  converted_t<bool> v = to_bool(*node);
  return v.valid ? v.value : fallback;
}

float float_or(const document_t* node, float fallback) {
  if (!node) return fallback;
  converted_t<float> v = to_float(*node);
  // A double too large for a float arrives as infinity and is still valid, so it does not select
  // the fallback.
  return v.valid ? v.value : fallback;
}

string_t as_string(const document_t* node) {
  if (!node) return {};
  converted_t<string_t> v = to_text(*node);
  return v.valid ? v.value : string_t();
}

}  // namespace binary_value
