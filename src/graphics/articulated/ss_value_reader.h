// Key-frame values as variants: an element's text becomes a float when the whole text reads as a
// finite number and a string otherwise; an element with child elements becomes an object of its
// members, or an array when every child is a "value". Cell names and "rgba" colours always stay
// text, so a cell called "01" or the colour "00FF00FF" is never mistaken for a number.
#pragma once

#include "core/value/any_value.h"

namespace tinyxml2 {
class XMLElement;
}

namespace articulated {

any::value_t ReadKeyValue(const tinyxml2::XMLElement* element, bool textOnly);

// The float of a whole text ("12", " -0.5 "), false for anything else or a non-finite number.
bool ParseFiniteFloat(const char* text, float* out);

}  // namespace articulated
