#pragma once
// The single-instance hand-over's guard: a mutex of the user's session, held by a start
// from its search for an earlier bar until its own bar exists, so that two starts at the
// same moment end with one instance (the later one waits, then finds the earlier bar).
// Held and let go on the thread that took it (the main thread). Off Windows there is
// no bar to hand over to, and the claim guards nothing.
#include <chrono>
#include <cstdint>

namespace quillmark {

// A start that waits longer than this for the guard goes on anyway (the holder is stuck).
inline constexpr std::chrono::milliseconds INSTANCE_WAIT{15000};

class InstanceClaim {
 public:
  // Waits for the guard (at most INSTANCE_WAIT). A claim that could not be had still
  // goes on: it then simply holds nothing.
  static InstanceClaim take();

  InstanceClaim() = default;
  InstanceClaim(InstanceClaim&& other) noexcept;
  InstanceClaim& operator=(InstanceClaim&& other) noexcept;
  InstanceClaim(const InstanceClaim&) = delete;
  InstanceClaim& operator=(const InstanceClaim&) = delete;
  ~InstanceClaim();

  // Lets go of the guard now (once this start's bar exists); later calls do nothing.
  void release() noexcept;
  bool held() const noexcept { return owned_; }

 private:
  std::uintptr_t handle_ = 0;  // the mutex, 0 = none
  bool owned_ = false;
};

}  // namespace quillmark
