// CP932 forms of the engine's own Japanese texts, which the sources hold as UTF-8.
#pragma once

// Returns the CP932 bytes of a UTF-8 literal; the result lives until exit.
const char* Sjis(const char* utf8);
