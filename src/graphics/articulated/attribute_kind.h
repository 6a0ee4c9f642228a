// The kinds of key-frame attributes a part animation can hold, named by four-letter tags in the
// project files. The kind number indexes inheritance rates and key values.
#pragma once

#include <array>
#include <string_view>

namespace articulated {

enum AttributeKind : int {
  kCELL, kPOSX, kPOSY, kPOSZ, kROTX, kROTY, kROTZ, kSCLX, kSCLY, kALPH, kPRIO, kFLPH, kFLPV, kHIDE, kVCOL,
  kVERT, kPVTX, kPVTY, kANCX, kANCY, kSIZX, kSIZY, kIFLH, kIFLV, kUVTX, kUVTY, kUVRZ, kUVSX, kUVSY, kBNDR,
  kUSER,
  kAttributeKindCount
};

// The kind of a tag, -1 for a tag the player does not know.
int AttributeKindOf(std::string_view tag);
// The tag of a kind ("" outside the table).
std::string_view AttributeTagOf(int kind);

// A part's inheritance rates before its file says otherwise: 1 for every kind except the flips
// and HIDE, which a child does not take from its parent unless asked.
std::array<float, kAttributeKindCount> DefaultInheritRates();

}  // namespace articulated
