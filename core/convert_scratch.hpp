#pragma once
// Conversion buffers kept from call to call.
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "core/legacy_codec.hpp"

namespace quillmark::detail {

// Conversion buffers kept from call to call, so that converting text after text
// does not fault fresh pages in every time. A few callers at once each take a
// slot of their own without waiting; any further caller uses fresh buffers. The
// slots live until the process ends (never destroyed, as a detached thread may
// still be converting while the process exits), and buffers beyond a few
// megabytes are let go after use.
struct Scratch {
  WideBuffer wide;
  std::u32string first;
  std::u32string second;
  std::string bytes;
  std::u32string back;  // what legacy output reads back as
  std::vector<std::size_t> unsure_at;     // see to_visual
  std::vector<std::size_t> unsure_words;  // see LegacyWrite
  std::vector<std::size_t> unsure_merged;  // the words the check reads back
};

struct ScratchSlot {
  std::atomic<bool> busy{false};
  Scratch scratch;
};

constexpr std::size_t SCRATCH_SLOTS = 4;

class ScratchLease {
 public:
  ScratchLease() {
    static ScratchSlot* const slots = new ScratchSlot[SCRATCH_SLOTS];
    for (std::size_t k = 0; k < SCRATCH_SLOTS && slot_ == nullptr; ++k) {
      bool expected = false;
      if (slots[k].busy.compare_exchange_strong(expected, true, std::memory_order_acquire)) slot_ = &slots[k];
    }
    s_ = slot_ != nullptr ? &slot_->scratch : &own_;
    s_->first.clear();
    s_->second.clear();
    s_->bytes.clear();
  }
  ~ScratchLease() {
    if (slot_ == nullptr) return;
    constexpr std::size_t KEEP_BYTES = std::size_t{8} << 20;
    if (s_->first.capacity() * sizeof(char32_t) > KEEP_BYTES) std::u32string().swap(s_->first);
    if (s_->second.capacity() * sizeof(char32_t) > KEEP_BYTES) std::u32string().swap(s_->second);
    if (s_->back.capacity() * sizeof(char32_t) > KEEP_BYTES) std::u32string().swap(s_->back);
    if (s_->bytes.capacity() > KEEP_BYTES) std::string().swap(s_->bytes);
    // Wide elements stand in for the first buffer's, at twice the size.
    if (s_->wide.capacity() * sizeof(Wide) > 2 * KEEP_BYTES) s_->wide.release();
    slot_->busy.store(false, std::memory_order_release);
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  Scratch* operator->() { return s_; }
  Scratch& operator*() { return *s_; }

 private:
  ScratchSlot* slot_ = nullptr;
  Scratch own_;
  Scratch* s_ = nullptr;
};

}  // namespace quillmark::detail
