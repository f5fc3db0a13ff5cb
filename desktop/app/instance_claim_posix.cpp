// Off Windows there is no bar to hand over to: the claim guards nothing.
#include <utility>

#include "desktop/app/instance_claim.hpp"

namespace quillmark {

InstanceClaim InstanceClaim::take() { return {}; }

InstanceClaim::InstanceClaim(InstanceClaim&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), owned_(std::exchange(other.owned_, false)) {}

InstanceClaim& InstanceClaim::operator=(InstanceClaim&& other) noexcept {
  handle_ = std::exchange(other.handle_, 0);
  owned_ = std::exchange(other.owned_, false);
  return *this;
}

InstanceClaim::~InstanceClaim() = default;

void InstanceClaim::release() noexcept {
  handle_ = 0;
  owned_ = false;
}

}  // namespace quillmark
