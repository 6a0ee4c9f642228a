// One-line questions that several parts ask about the system and the settings.
#pragma once

#include <cstdint>

// The system report's flags, filled when the report is built at start-up: bit 0 says the
// newer movie renderer and desktop composition exist, bit 2 that composition can no
// longer be switched off. Until then: both set, as on this platform.
extern std::uint32_t g_SystemReportFlags;

// "EvrMode2" > 0: true; < 0: false; 0: bit 0 of the system report's flags.
bool UseEvrRenderer();

// Bit 0 of the system report's flags set and bit 2 clear.
bool IsDwmCompositionSwitchable();

// The active window is the main window (activation as the window procedure saw it).
bool IsMainWindowActive();
