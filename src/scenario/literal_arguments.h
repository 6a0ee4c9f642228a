// The plain string literals a script's text gives a call, which the start reads to ask for
// the pictures and sounds its script names before the script runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The arguments of the call whose argument list starts at `at` (past its opening parenthesis)
// that are plain string literals, by place (empty for the others), up to its closing
// parenthesis; a nested call or a literal with escapes ends the list.
std::vector<std::string> LiteralArguments(std::string_view text, std::size_t at);
