// The single-instance guard: held by one start at a time, let go on release, at the end
// of its scope, or when the holder's thread is gone (under Wine for the Windows build).
#include "desktop/app/instance_claim.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

namespace quillmark {
namespace {

// Whether a start on another thread gets the guard now.
bool another_start_gets_it() {
  bool held = false;
  std::thread([&held] { held = InstanceClaim::take().held(); }).join();
  return held;
}

#ifdef _WIN32
TEST(InstanceClaim, OneStartAtATimeAndLetGoEveryWay) {
  {
    InstanceClaim claim = InstanceClaim::take();
    EXPECT_TRUE(claim.held());
    claim.release();
    EXPECT_FALSE(claim.held());
    claim.release();  // a second release does nothing
    EXPECT_TRUE(another_start_gets_it()) << "released";
  }
  {
    InstanceClaim moved;
    {
      InstanceClaim claim = InstanceClaim::take();
      moved = std::move(claim);
      EXPECT_FALSE(claim.held());
    }
    EXPECT_TRUE(moved.held()) << "the moved-from claim let go of nothing";
  }
  EXPECT_TRUE(another_start_gets_it()) << "let go at the end of its scope";

  // A start that died holding it (its thread gone, the claim never destroyed).
  std::thread([] { new InstanceClaim(InstanceClaim::take()); }).join();
  EXPECT_TRUE(InstanceClaim::take().held()) << "an abandoned guard is taken over";
}
#else
TEST(InstanceClaim, OffWindowsItGuardsNothing) {
  InstanceClaim claim = InstanceClaim::take();
  EXPECT_FALSE(claim.held());
  EXPECT_FALSE(another_start_gets_it());
}
#endif

}  // namespace
}  // namespace quillmark
