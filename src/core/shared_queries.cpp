/*
 * Answers both questions at call time from shared state, so a changed setting or new report flags
 * take effect at once.
 */
#include "core/shared_queries.h"

#include "core/settings.h"

std::uint32_t g_SystemReportFlags = 0x1 | 0x4;

bool UseEvrRenderer() {
  if (g_Settings.EvrMode2 > 0) return true;
  if (g_Settings.EvrMode2 < 0) return false;
  return (g_SystemReportFlags & 1) != 0;
}

bool IsDwmCompositionSwitchable() {
  return (g_SystemReportFlags & 1) != 0 && (g_SystemReportFlags & 4) == 0;
}
