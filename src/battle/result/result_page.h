// A page of the battle's closing results: lines shown in a message menu that the player
// dismisses; the dismissal calls back.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmora::battle {

class result_page_t {
 public:
  virtual ~result_page_t() = default;
  virtual void show(const std::vector<std::string>& lines, std::function<void()> closed) = 0;
  virtual void hide() = 0;
};

}  // namespace velmora::battle
