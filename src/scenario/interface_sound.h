// The scenario's interface sounds ("se001" confirm, "se002" cancel or close, "se003"
// refused, "se004" cursor moved), played once at the sound-effect level. The name of the
// last one played is kept for the state dump and for checks.
#pragma once

#include <string>

void PlayInterfaceSound(const char* name);
const std::string& LastInterfaceSound();
void ForgetInterfaceSound();
