// The toolkit's group lock: re-entrant, because the passes that hold it call widgets and
// per-frame objects whose callbacks change the lists again.
#pragma once

#include <mutex>

namespace menu2 {

std::recursive_mutex& GroupLock();

}  // namespace menu2
