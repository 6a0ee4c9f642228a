// The serial ids shared by widgets and appearances: each new object takes the counter plus
// one; when the last live object goes the counter starts again from 0, so ids start from 1.
#pragma once

namespace menu2 {

int AcquireSerialId();
void ReleaseSerialId();

}  // namespace menu2
