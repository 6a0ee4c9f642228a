#include <gtest/gtest.h>

#include "core/log.h"

TEST(Log, PrintsWithoutCrashing) { LogPrint("%s %d", "x", 1); }
