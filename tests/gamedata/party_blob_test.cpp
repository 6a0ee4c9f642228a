// The party-state save blob: its golden empty form, a byte-exact round trip through a save
// image, damaged blobs that are refused without touching the party, and values that a
// damaged or edited save holds out of range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "core/crc32.h"
#include "gamedata/party_fixture.h"
#include "gamedata/user_data_blob.h"

namespace {

using namespace velmora;
using binary_value::writer_t;
using bytes_t = std::vector<std::uint8_t>;

std::uint32_t U32(const bytes_t& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void PutU32(bytes_t& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Where the bytes of text first stand in b (the blob's own texts are its keys).
std::size_t Find(const bytes_t& b, const char* text) {
  const auto at = std::search(b.begin(), b.end(), text, text + std::strlen(text));
  return at == b.end() ? 0 : static_cast<std::size_t>(at - b.begin());
}
// A payload changed after the CRC-32 was taken, with the CRC-32 made good again: only the
// payload's own lengths can tell that it is damaged.
void MakeCrcGood(bytes_t& b) { PutU32(b, 4, Crc32(b.data() + 16, U32(b, 12) - 16)); }

class PartyBlob : public PartyFixture {
 protected:
  PartyBlob() {
    header_.fill(0);
    std::memcpy(header_.data() + kSaveBuildFieldOffset, "release", 7);
  }
  // Loads the blob at the start of image; the position that the load left.
  bool Load(const bytes_t& image, std::size_t* moved = nullptr) {
    const std::uint8_t* pos = image.data();
    const bool ok = load_user_data(header_.data(), pos, image.data() + image.size());
    if (moved) *moved = static_cast<std::size_t>(pos - image.data());
    return ok;
  }
  void MakeParty() {
    Store().SetMoney(1234);
    Store().SetQuest(3);
    Store().SetAlmighty();
    Store().SetItemCount(kPotion, 4);
    Store().SetItemCount(kGuardStone, 1);
    auto alto = Member(1);
    alto->set_level(12);
    Store().SetItemCount(kLongSword, 1);
    Store().SetItemCount(kLifeStone, 1);
    ASSERT_TRUE(Store().SetWeapon(1, kLongSword));
    ASSERT_TRUE(Store().SetLapis(1, 0, kLifeStone));
    Member(2);
    Store().records().hunt[0x02000001] = 6;
    Store().records().win = 9;
  }
  std::array<std::uint8_t, 80> header_{};
};

TEST_F(PartyBlob, AnEmptyPartyWritesTheSixteenByteHeaderAlone) {
  store_.reset();
  reset_user_data();
  bytes_t image{0xAA, 0xBB};
  EXPECT_TRUE(save_user_data(image));
  ASSERT_EQ(image.size(), 2u + 16u);
  const bytes_t blob(image.begin() + 2, image.end());
  EXPECT_EQ(blob, (bytes_t{0x44, 0x55, 0x44, 0x33, 0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0}));
  std::size_t moved = 0;
  EXPECT_TRUE(Load(blob, &moved));
  EXPECT_EQ(moved, 16u);
}

TEST_F(PartyBlob, TheBlobRoundTripsByteExactAndCarriesTheParty) {
  MakeParty();
  bytes_t first{1, 2, 3};  // the save image's own bytes before the blob
  save_user_data(first);
  const bytes_t blob(first.begin() + 3, first.end());
  EXPECT_EQ(U32(blob, 0), kUserDataMagic);
  EXPECT_EQ(U32(blob, 8), 16u);
  EXPECT_EQ(U32(blob, 12), blob.size());
  EXPECT_EQ(U32(blob, 4), Crc32(blob.data() + 16, blob.size() - 16));

  store_.reset();  // the store goes into the pending payload, then is reset by the load
  bytes_t image = blob;
  image.push_back(0x77);  // whatever the image holds after the blob
  std::size_t moved = 0;
  ASSERT_TRUE(Load(image, &moved));
  EXPECT_EQ(moved, blob.size());
  EXPECT_EQ(live_user_data(), nullptr);

  store_ = get_user_data();
  EXPECT_EQ(Store().GetMoney(), 1234);
  EXPECT_EQ(Store().GetQuest(), 3);
  EXPECT_EQ(Store().GetAlmighty(), 1);
  EXPECT_EQ(Store().GetItemCount(kPotion, false), 4);
  EXPECT_EQ(Store().GetPlayerNum(), 2);
  EXPECT_EQ(Store().GetWeapon(1), kLongSword);
  EXPECT_EQ(Store().GetLapis(1, 0), kLifeStone);
  EXPECT_EQ(Store().find_player(1)->level(), 12);
  EXPECT_EQ(Store().GetHuntCount(0x02000001), 6);
  EXPECT_EQ(Store().GetWinCount(), 9);

  bytes_t second;
  save_user_data(second);
  EXPECT_EQ(second, blob);
}

TEST_F(PartyBlob, DamagedBlobsAreRefusedAndLeaveThePartyAsItWas) {
  MakeParty();
  bytes_t good;
  save_user_data(good);
  const std::size_t n = good.size();
  struct Case {
    const char* name;
    std::function<void(bytes_t&, std::array<std::uint8_t, 80>&)> damage;
    const char* log;
  } cases[] = {
      {"one bit of the CRC", [](bytes_t& b, auto&) { b[4] ^= 1; }, "CRC-32 mismatch"},
      {"one bit of the payload", [n](bytes_t& b, auto&) { b[n - 1] ^= 0x10; }, "CRC-32 mismatch"},
      {"magic", [](bytes_t& b, auto&) { b[0] = 0; }, "bad magic"},
      {"begin past end", [n](bytes_t& b, auto&) { PutU32(b, 8, static_cast<std::uint32_t>(n) + 1); }, "offsets"},
      {"begin inside the header", [](bytes_t& b, auto&) { PutU32(b, 8, 4); }, "offsets"},
      {"end past the image", [n](bytes_t& b, auto&) { PutU32(b, 12, static_cast<std::uint32_t>(n) + 1); }, "offsets"},
      {"end far past the image", [](bytes_t& b, auto&) { PutU32(b, 12, 0xFFFFFFFFu); }, "offsets"},
      {"truncated image", [](bytes_t& b, auto&) { b.pop_back(); }, "offsets"},
      {"shorter than the header", [](bytes_t& b, auto&) { b.resize(15); }, "ends before"},
      {"nothing at all", [](bytes_t& b, auto&) { b.clear(); }, "ends before"},
      {"debug build", [](bytes_t&, auto& h) { std::memcpy(h.data() + 64, "debug\0\0", 7); }, "release build"},
      {"build tag with a suffix", [](bytes_t&, auto& h) { h[71] = 'x'; }, "release build"},
      {"root not an object",
       [](bytes_t& b, auto&) {
         b.resize(16);
         b.push_back(0x03);  // a lone scalar
         PutU32(b, 12, 17);
         PutU32(b, 4, Crc32(b.data() + 16, 1));
       },
       "not an object"},
      // The length of a key (the last section's, "general", which holds the money) reaches
      // past the payload: the sections before it read well, the money would be lost.
      {"a key's length past the payload, CRC-32 good",
       [](bytes_t& b, auto&) {
         b[Find(b, "general") - 1] = 0xFF;
         MakeCrcGood(b);
       },
       "party data in the save is refused: a key runs past the end"},
      {"a key's length one past the payload, CRC-32 good",
       [](bytes_t& b, auto&) {
         b[Find(b, "general") - 1] = static_cast<std::uint8_t>(b.size() - Find(b, "general") + 1);
         MakeCrcGood(b);
       },
       "party data in the save is refused: a key runs past the end"},
      {"the payload cut short, its end and CRC-32 made to match",
       [](bytes_t& b, auto&) {
         b.resize(b.size() - 3);
         PutU32(b, 12, static_cast<std::uint32_t>(b.size()));
         MakeCrcGood(b);
       },
       "party data in the save is refused: "},
      // A member's saved form is a document inside the payload's "unit" list: its own key
      // reaching past the form, though not past the payload, damages the member alone.
      {"a member's key past its form, CRC-32 good",
       [](bytes_t& b, auto&) {
         b[Find(b, "exist") - 1] = 0x60;
         MakeCrcGood(b);
       },
       "party data in the save is refused: a member's saved form is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bytes_t blob = good;
    auto header = header_;
    c.damage(blob, header);
    const std::uint8_t* pos = blob.data();
    EXPECT_FALSE(load_user_data(header.data(), pos, blob.data() + blob.size()));
    EXPECT_EQ(pos, blob.data());
    EXPECT_NE(LogText().find(c.log), std::string::npos) << LogText();
    EXPECT_EQ(live_user_data(), store_);
    EXPECT_EQ(Store().GetMoney(), 1234);
    EXPECT_EQ(Store().GetPlayerNum(), 2);
  }
  const std::uint8_t* none = nullptr;
  EXPECT_FALSE(load_user_data(header_.data(), none, good.data() + n));
  const std::uint8_t* pos = good.data();
  EXPECT_FALSE(load_user_data(nullptr, pos, good.data() + n));
}

TEST_F(PartyBlob, OutOfRangeValuesAreHeldToTheirRanges) {
  Store().SetItemCount(kPotion, 1);
  writer_t w;
  {
    writer_t units = w.begin_member_array("unit");
    for (std::int32_t id : {1, 0x7F000009}) {  // the second id has no party race
      units.write_int(id);
      writer_t member;
      member.write_string("exist");
      member.write_bool(true);
      member.write_string("hp");
      member.write_float(std::numeric_limits<float>::infinity());
      member.write_string("mp");
      member.write_float(1e30f);
      member.write_string("weapon");
      member.write_int(static_cast<std::int32_t>(kLongSword));
      {
        writer_t lapis = member.begin_member_array("lapis");
        for (std::uint32_t id : {kLifeStone, kPowerStone, kGuardStone, kGuardStone, kQuietStone})
          lapis.write_int(static_cast<std::int32_t>(id));
      }
      const bytes_t form = member.finish();
      units.write_binary(form.data(), form.size());
    }
  }
  {
    writer_t item = w.begin_member_array("item");
    writer_t counts = item.begin_array();
    for (std::int32_t v : {static_cast<std::int32_t>(kPotion), 2000000000, static_cast<std::int32_t>(kAntidote), -7})
      counts.write_int(v);
  }
  {
    writer_t general = w.begin_member_array("general");
    general.write_int(2000000000);
    general.write_int(1);
    general.write_bool(true);
    general.write_int(40);
  }
  bytes_t blob(16);
  const bytes_t payload = w.finish();
  blob.insert(blob.end(), payload.begin(), payload.end());
  PutU32(blob, 0, kUserDataMagic);
  PutU32(blob, 4, Crc32(payload.data(), payload.size()));
  PutU32(blob, 8, 16);
  PutU32(blob, 12, static_cast<std::uint32_t>(blob.size()));
  store_.reset();
  ASSERT_TRUE(Load(blob));
  store_ = get_user_data();

  EXPECT_EQ(Store().GetMoney(), Store().GetMaxMoney());
  EXPECT_EQ(Store().GetAlmighty(), 2);
  EXPECT_EQ(Store().GetItemCount(kAntidote, false), 0);
  EXPECT_LE(Store().GetItemCount(kPotion, false), Store().get_item_max_count(kPotion));
  EXPECT_EQ(Store().GetPlayerNum(), 1);
  auto alto = Store().find_player(1);
  ASSERT_NE(alto, nullptr);
  EXPECT_TRUE(std::isfinite(alto->hp()));
  const max_hp_mp_t top = alto->max_hp_mp();
  EXPECT_LE(alto->hp(), top.hp);
  EXPECT_LE(alto->mp(), top.mp);
  // The sword's holes keep their lapis; the rest went back to the stock.
  const std::size_t holes = static_cast<std::size_t>(Store().GetLapisHoleCount(kLongSword));
  ASSERT_EQ(alto->lapis().size(), holes);
  const lapis_list_t saved{kLifeStone, kPowerStone, kGuardStone, kGuardStone, kQuietStone};
  for (std::size_t i = 0; i < holes; ++i) EXPECT_EQ(alto->lapis()[i], saved[i]);
  std::int32_t back = 0;
  for (std::uint32_t id : {kLifeStone, kPowerStone, kGuardStone, kQuietStone})
    back += Store().GetItemCount(id, false);
  EXPECT_EQ(back, static_cast<std::int32_t>(saved.size() - holes));
}

}  // namespace
