#pragma once
// Who is on the other end of a loopback connection. On a shared machine (fast user
// switching, a Remote Desktop host) the service's port is reachable from every
// session: a connection from a process of another user, or of another session, is
// refused before it is read. A peer whose owner cannot be told (no row in the TCP
// table, a process we may not open, a client outside Windows such as Wine's Linux
// side) is served as any local client is.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillmark {

// What the system told of a process: its user (the token's SID as text) and its
// session; each none when it could not be read.
struct ProcessOwner {
  std::optional<std::string> user_sid;
  std::optional<std::uint32_t> session_id;
  friend bool operator==(const ProcessOwner&, const ProcessOwner&) = default;
};

// The facts about a connection's peer: its process when the TCP table names one, and
// that process's owner.
struct PeerFacts {
  std::optional<std::uint32_t> process_id;
  ProcessOwner owner;
};

enum class PeerVerdict : std::uint8_t { Allow, Refuse };

// Refused when a fact known on both sides differs: another user, or another session.
// Whatever cannot be told on either side allows, as before the check existed.
PeerVerdict judge_peer(const PeerFacts& peer, const ProcessOwner& ours);

// The platform's look-up for a connection from 127.0.0.1:peer_port to our listening
// port (the Win32 TCP table and process token; elsewhere nothing is known).
PeerFacts loopback_peer_facts(std::uint16_t peer_port, std::uint16_t our_port);
// Test seam: the facts of every peer and this process's owner, in place of the
// platform's; an empty lookup restores the platform's.
void set_peer_lookup_for_testing(std::function<PeerFacts(std::uint16_t, std::uint16_t)> lookup,
                                 ProcessOwner ours = {});
// Whether a connection from 127.0.0.1:peer_port is served; its process, when known, in
// *process_id.
bool admit_loopback_peer(std::uint16_t peer_port, std::uint16_t our_port, std::optional<std::uint32_t>* process_id);

// This process's owner, read once.
const ProcessOwner& own_process_owner();

}  // namespace quillmark
