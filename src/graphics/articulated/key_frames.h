// Which key frames of an attribute apply at a frame, how a number is interpolated between two
// keys, and the float and bool values of a key pair.
#pragma once

#include <optional>

#include "graphics/articulated/ss_records.h"

namespace articulated {

struct KeyPair {
  const SsKeyframe* left = nullptr;
  const SsKeyframe* right = nullptr;  // null: the left key's value holds
  float rate = 0;
};

// The keys around `frame`; nullopt for an attribute without keys. Before the first key the first
// key holds, after the last key the last one.
std::optional<KeyPair> FindKeys(const SsAttribute& attribute, int frame);

// The number between s (rate 0) and e (rate 1) by the left key's interpolation and curve.
float Interpolate(const SsKeyframe& left, const SsKeyframe& right, float rate, float s, float e);

// The value of a key pair, nullopt when the key's value is of no usable type (the field then
// keeps its default). An interpolated float whose other key is unusable takes the usable side.
std::optional<float> EvalFloat(const SsKeyframe& left, float rate, const SsKeyframe* right);
std::optional<bool> EvalBool(const SsKeyframe& left, float rate, const SsKeyframe* right);

// A key value's float or bool, read directly or converted.
std::optional<float> FloatOf(const any::value_t& value);
std::optional<bool> BoolOf(const any::value_t& value);

// The cell name of a CELL key: the value itself when it is a text, else its "name" member when
// that is a text, else empty.
const std::string& CellNameOf(const any::value_t& value);

}  // namespace articulated
