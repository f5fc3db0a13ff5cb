#include "desktop/service/peer_check.hpp"

namespace quillmark {

// Linux has one user per loopback port's owner only by convention: the headless
// service keeps serving every local client, as it always has.
PeerFacts loopback_peer_facts(std::uint16_t, std::uint16_t) { return {}; }

const ProcessOwner& own_process_owner() {
  static const ProcessOwner none;
  return none;
}

}  // namespace quillmark
