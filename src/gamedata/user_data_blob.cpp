// Writing and reading the party-state save blob.
#include "gamedata/user_data_blob.h"

#include <cstring>
#include <mutex>

#include "core/crc32.h"
#include "core/log.h"
#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"
#include "gamedata/user_data_store.h"

namespace velmora {

namespace {

void put_u32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get_u32(const std::uint8_t* in) {
  return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
         static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

bool refuse(const char* why) {
  LogPrint("party data in the save is refused: %s", why);
  return false;
}

// Each member's saved form is a document of its own inside the payload's "unit" list (id,
// form, id, form ...): what is wrong with the first damaged one, or null. An empty form is a
// member never changed from its defaults.
const char* damaged_member(const binary_value::document_t& root) {
  const binary_value::document_t* units = root.find("unit");
  const binary_value::array_t* list = units ? units->as_array() : nullptr;
  if (!list) return nullptr;
  for (std::size_t i = 1; i < list->size(); i += 2) {
    const binary_value::byte_range_t form = binary_value::binary_range((*list)[i]);
    if (!form.valid || form.begin == form.end) continue;
    binary_value::document_t member;
    const char* damage =
        binary_value::parse_whole(member, form.begin, static_cast<std::size_t>(form.end - form.begin), false);
    if (damage || !member.is_object()) return "a member's saved form is damaged";
  }
  return nullptr;
}

bool is_release_build(const std::uint8_t* header) {
  static constexpr char kRelease[] = "release";
  const auto* field = reinterpret_cast<const char*>(header + kSaveBuildFieldOffset);
  return strnlen(field, kSaveBuildFieldSize) == sizeof kRelease - 1 &&
         std::memcmp(field, kRelease, sizeof kRelease - 1) == 0;
}

}  // namespace

bool save_user_data(std::vector<std::uint8_t>& image) {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  std::vector<std::uint8_t> payload;
  if (std::shared_ptr<user_data_t> store = live_user_data()) {
    binary_value::writer_t writer;
    store->write_sections(writer);
    payload = writer.finish();
  } else {
    payload = pending_user_data();
  }
  const std::size_t at = image.size();
  image.resize(at + kUserDataHeaderSize);
  image.insert(image.end(), payload.begin(), payload.end());
  std::uint8_t* header = image.data() + at;
  put_u32(header, kUserDataMagic);
  put_u32(header + 4, Crc32(payload.data(), payload.size()));
  put_u32(header + 8, static_cast<std::uint32_t>(kUserDataHeaderSize));
  put_u32(header + 12, static_cast<std::uint32_t>(kUserDataHeaderSize + payload.size()));
  return true;
}

bool read_user_data_payload(const std::uint8_t* blob, std::size_t size, std::vector<std::uint8_t>* payload,
                            std::size_t* length, const char** why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (!blob || size < kUserDataHeaderSize) return fail("the data ends before the party header");
  if (get_u32(blob) != kUserDataMagic) return fail("bad magic");
  const std::uint32_t crc = get_u32(blob + 4);
  const std::uint32_t begin = get_u32(blob + 8);
  const std::uint32_t finish = get_u32(blob + 12);
  if (begin < kUserDataHeaderSize || begin > finish || finish > size) return fail("bad payload offsets");
  if (Crc32(blob + begin, finish - begin) != crc) return fail("CRC-32 mismatch");
  std::vector<std::uint8_t> bytes(blob + begin, blob + finish);
  if (!bytes.empty()) {
    // The CRC-32 only shows that the payload is the one written: a payload written damaged
    // (or made to look whole) must still be a whole document, else what it holds past the
    // fault would be lost without a word and the party loaded empty.
    binary_value::document_t root;
    const char* damage = binary_value::parse_whole(root, bytes.data(), bytes.size(), false);
    if (!root.is_object()) return fail("the payload is not an object");
    if (damage) return fail(damage);
    if (const char* member = damaged_member(root)) return fail(member);
  }
  *payload = std::move(bytes);
  *length = finish;
  return true;
}

namespace {

// Checks the blob at position and takes its payload; the party is not touched.
bool read_blob(const std::uint8_t* header, const std::uint8_t*& position, const std::uint8_t* end,
               std::vector<std::uint8_t>* taken) {
  if (!header || !is_release_build(header)) return refuse("the save was not written by a release build");
  if (!position || !end || position >= end) return refuse("the data ends before the party header");
  std::size_t length = 0;
  const char* why = nullptr;
  if (!read_user_data_payload(position, static_cast<std::size_t>(end - position), taken, &length, &why))
    return refuse(why);
  position += length;
  return true;
}

}  // namespace

bool check_user_data(const std::uint8_t* header, const std::uint8_t*& position, const std::uint8_t* end) {
  std::vector<std::uint8_t> payload;
  return read_blob(header, position, end, &payload);
}

bool load_user_data(const std::uint8_t* header, const std::uint8_t*& position, const std::uint8_t* end) {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  const std::uint8_t* next = position;
  std::vector<std::uint8_t> payload;
  if (!read_blob(header, next, end, &payload)) return false;
  reset_user_data();
  set_pending_user_data(std::move(payload));
  position = next;
  return true;
}

}  // namespace velmora
