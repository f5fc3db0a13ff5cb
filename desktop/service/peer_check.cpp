/*
 * Decides whether a loopback connection is served: the facts about the peer's process are looked
 * up by the pair of ports, then compared with this process's own owner. A replacement lookup, kept
 * behind one mutex, can stand in for both sides of that comparison.
 */
#include "desktop/service/peer_check.hpp"

#include <mutex>
#include <utility>

namespace quillmark {
namespace {

std::mutex& lookup_mutex() {
  static std::mutex m;
  return m;
}
struct LookupOverride {
  std::function<PeerFacts(std::uint16_t, std::uint16_t)> lookup;
  ProcessOwner ours;
};
LookupOverride& lookup_override() {
  static LookupOverride o;
  return o;
}

}  // namespace

void set_peer_lookup_for_testing(std::function<PeerFacts(std::uint16_t, std::uint16_t)> lookup, ProcessOwner ours) {
  std::lock_guard lock(lookup_mutex());
  lookup_override() = LookupOverride{std::move(lookup), std::move(ours)};
}

bool admit_loopback_peer(std::uint16_t peer_port, std::uint16_t our_port, std::optional<std::uint32_t>* process_id) {
  LookupOverride test;
  {
    // Copied out so that the look-up below runs without holding the lock.
    std::lock_guard lock(lookup_mutex());
    test = lookup_override();
  }
  const PeerFacts facts = test.lookup ? test.lookup(peer_port, our_port) : loopback_peer_facts(peer_port, our_port);
  if (process_id) *process_id = facts.process_id;
  return judge_peer(facts, test.lookup ? test.ours : own_process_owner()) == PeerVerdict::Allow;
}

PeerVerdict judge_peer(const PeerFacts& peer, const ProcessOwner& ours) {
  // Two values differ only when both are known: session 1 against 2 refuses, session 1 against
  // none allows.
  const auto differs = [](const auto& a, const auto& b) { return a && b && *a != *b; };
  if (differs(peer.owner.user_sid, ours.user_sid)) return PeerVerdict::Refuse;
  if (differs(peer.owner.session_id, ours.session_id)) return PeerVerdict::Refuse;
  return PeerVerdict::Allow;
}

}  // namespace quillmark
