// The animation command texts of a sprite file and the compact stream of 16-bit words they
// are compiled into at load time (one block per animation: its byte length, its padded
// name, the commands and an end word). Sprites walk that stream as they play
// (sprite_animation.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/sprite/sprite_file.h"

// Reads "-", digits, "." and digits at *cursor (a null end means no limit) and returns
// sign x digits / 10^decimals; the cursor stops at the first other character.
float ParseSpriteNumber(const char** cursor, const char* end);

// The animation names of the index are upper-cased byte by byte (ASCII letters only).
std::string UpperSpriteName(std::string_view name);

// Creates the sound effect of a "(name)" item for a free slot; false when no sound could
// be made (the item is then left out).
using SpriteSoundMaker = std::function<bool(const std::string& name, int slot)>;

struct CompiledSpriteAnimations {
  std::vector<std::uint16_t> words;   // all blocks, one after another
  std::vector<std::size_t> blocks;    // word index of each animation's block
  std::vector<std::uint32_t> lengths; // total length of each animation in ms
  std::vector<std::string> soundNames;  // slot order
};

// Compiles every animation in file order. False with a reason when the stream would
// outgrow the 65,536-byte command buffer or a pattern number falls on the list markers
// (0xFF00 and above after truncation to 16 bits).
bool CompileSpriteAnimations(const std::vector<SpriteAnimationRecord>& animations, bool spx,
                             const SpriteSoundMaker& makeSound, CompiledSpriteAnimations* out,
                             std::string* error);

// The first command word of a block (after its length word and padded name).
const std::uint16_t* SpriteBlockCommands(const std::uint16_t* block);
