// The imaging factory: the picture decoder behind the decoded-image cache, created on
// first use under the graphics lock. Its state is 0 (not tried), 1 (available) or −1
// (failed); a failed creation is not retried, a release lets the next use create it again.
#pragma once

#include <functional>

constexpr int kImagingFactoryNotTried = 0;
constexpr int kImagingFactoryAvailable = 1;
constexpr int kImagingFactoryFailed = -1;

bool WIC_CreateFactory();
void WIC_Release();
int WIC_FactoryState();
// True when the factory is available, creating it when it was never tried.
bool WIC_EnsureFactory();
// What creating the factory checks (by default: the decoders read back a picture of our
// own); tests make it fail.
void WIC_SetFactoryProbe(std::function<bool()> probe);
