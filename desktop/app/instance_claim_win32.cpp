/*
 * Implements the start-up guard as a named mutex: take() opens and waits for it, and release(),
 * also run by the destructor, gives it back. Handle and ownership flag move together, so a
 * moved-from claim has nothing left to release.
 */
#include <windows.h>

#include <utility>

#include "desktop/app/instance_claim.hpp"

namespace quillmark {

namespace {
constexpr wchar_t INSTANCE_MUTEX_NAME[] = L"Local\\QuillmarkOdia.BarSearch";
HANDLE as_handle(std::uintptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

InstanceClaim InstanceClaim::take() {
  InstanceClaim claim;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, INSTANCE_MUTEX_NAME);
  if (mutex == nullptr) return claim;
  claim.handle_ = reinterpret_cast<std::uintptr_t>(mutex);
  const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(INSTANCE_WAIT.count()));
  // An abandoned wait also grants ownership: the previous owner's thread ended without releasing.
  // After a timeout only the handle is kept.
  claim.owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  return claim;
}

InstanceClaim::InstanceClaim(InstanceClaim&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), owned_(std::exchange(other.owned_, false)) {}

InstanceClaim& InstanceClaim::operator=(InstanceClaim&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, 0);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

InstanceClaim::~InstanceClaim() { release(); }

void InstanceClaim::release() noexcept {
  if (handle_ == 0) return;
  // Closing a handle does not give up ownership, so the release comes first.
  if (owned_) ReleaseMutex(as_handle(handle_));
  CloseHandle(as_handle(handle_));
  handle_ = 0;
  owned_ = false;
}

}  // namespace quillmark
