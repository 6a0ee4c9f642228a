// The party-state save blob that every game save image carries: a 16-byte header (magic,
// CRC-32 of the payload, payload begin and end counted from the blob's first byte) and
// the store's sections as a binary value document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

constexpr std::uint32_t kUserDataMagic = 0x33445544u;
constexpr std::size_t kUserDataHeaderSize = 16;
// Offset and size of the build field in the save image's header.
constexpr std::size_t kSaveBuildFieldOffset = 64;
constexpr std::size_t kSaveBuildFieldSize = 16;

// Appends the blob of the live store (or of the pending payload) to the image.
bool save_user_data(std::vector<std::uint8_t>& image);

// Takes the blob at position. header is the save image's header (its build field must read
// "release"); end is the end of the image. The blob is checked whole and its payload parsed
// before the party is reset, so a refused blob leaves the party as it was; on success the
// party is reset, the payload becomes the next store's content and position moves past it.
bool load_user_data(const std::uint8_t* header, const std::uint8_t*& position, const std::uint8_t* end);
// The payload of the blob at [blob, blob + size) (header, offsets, CRC-32, and a whole object
// as payload whose members' saved forms are whole too, checked; the build field is not), and
// the bytes the blob takes; false with the reason, nothing logged. Tools read saves with it.
bool read_user_data_payload(const std::uint8_t* blob, std::size_t size, std::vector<std::uint8_t>* payload,
                            std::size_t* length, const char** why);
// The same checks without touching the party; position moves past a good blob.
bool check_user_data(const std::uint8_t* header, const std::uint8_t*& position, const std::uint8_t* end);

}  // namespace velmora
