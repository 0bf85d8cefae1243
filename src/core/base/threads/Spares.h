#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace vindrel {

// Things let go whose room is worth keeping (blocks of text, say), to be taken again instead of
// made anew: Take gives one given back before, or a new one where none is left. Take and GiveBack
// may be called on different threads at once.
template <class T>
class TSpares {
 public:
  T Take() {
    std::lock_guard lock(mutex_);
    if (spares_.empty()) return T{};
    T spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
  }
  void GiveBack(T spare) {
    std::lock_guard lock(mutex_);
    spares_.push_back(std::move(spare));
  }

 private:
  std::mutex mutex_;
  std::vector<T> spares_;
};

}  // namespace vindrel
