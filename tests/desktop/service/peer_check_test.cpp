#include "desktop/service/peer_check.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {
namespace {

TEST(PeerCheck, AnotherUserOrSessionIsRefusedAndWhatCannotBeToldIsServed) {
  const ProcessOwner ours{"S-1-5-21-1-1001", 1};
  struct Case {
    const char* what;
    PeerFacts peer;
    ProcessOwner ours;
    PeerVerdict want;
  };
  const Case cases[] = {
      {"the same user in the same session", {7, {"S-1-5-21-1-1001", 1}}, ours, PeerVerdict::Allow},
      {"another user in the same session (runas)", {7, {"S-1-5-21-1-1002", 1}}, ours, PeerVerdict::Refuse},
      {"the same user in another session (a second sign-in)", {7, {"S-1-5-21-1-1001", 2}}, ours, PeerVerdict::Refuse},
      {"another user in another session", {7, {"S-1-5-21-1-1002", 2}}, ours, PeerVerdict::Refuse},
      {"a process we may not open, in another session", {7, {std::nullopt, 2}}, ours, PeerVerdict::Refuse},
      {"a process we may not open, in our session", {7, {std::nullopt, 1}}, ours, PeerVerdict::Allow},
      {"no row in the TCP table (a Linux client under Wine)", {}, ours, PeerVerdict::Allow},
      {"our own owner unknown", {7, {"S-1-5-21-1-1002", 2}}, {}, PeerVerdict::Allow},
      {"only our session known, the peer's user differs", {7, {"S-1-5-21-1-1002", 1}}, {std::nullopt, 1},
       PeerVerdict::Allow},
  };
  for (const Case& c : cases) EXPECT_EQ(judge_peer(c.peer, c.ours), c.want) << c.what;
}

TEST(PeerCheck, TheAdmissionTellsTheProcess) {
  const ProcessOwner ours{"S-1-5-21-1-1001", 1};
  set_peer_lookup_for_testing(
      [&](std::uint16_t peer_port, std::uint16_t our_port) {
        if (our_port != 8765) return PeerFacts{};
        return peer_port == 1 ? PeerFacts{42, {"S-1-5-21-9-9999", 1}} : PeerFacts{43, ours};
      },
      ours);
  std::optional<std::uint32_t> pid;
  EXPECT_FALSE(admit_loopback_peer(1, 8765, &pid));
  EXPECT_EQ(pid, 42u);
  EXPECT_TRUE(admit_loopback_peer(2, 8765, &pid));
  EXPECT_EQ(pid, 43u);
  EXPECT_TRUE(admit_loopback_peer(2, 1, &pid));
  EXPECT_EQ(pid, std::nullopt);
  set_peer_lookup_for_testing({});
}

}  // namespace
}  // namespace quillmark
