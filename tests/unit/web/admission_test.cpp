// The bound on connections: places taken and given back, and the longest waiter giving
// way to a newcomer when every place is taken.
#include "web/admission.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using web::Admission;

TEST(Admission, PlacesAreGivenBackWhenTheirConnectionsGo) {
  Admission admission(2);
  {
    auto first = admission.admit();
    auto second = admission.admit();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(admission.size(), 2u);
    // Both served: there is no place for a third.
    EXPECT_FALSE(admission.admit());
    // A place moved to another owner (an upgraded connection's session) stays one place.
    Admission::Place moved = std::move(*first);
    EXPECT_EQ(admission.size(), 2u);
  }
  EXPECT_EQ(admission.size(), 0u);
  EXPECT_TRUE(admission.admit());
}

TEST(Admission, TheLongestWaiterGivesWayAndNoOneServed) {
  Admission admission(3);
  std::vector<std::string> gone;
  auto served = admission.admit();
  auto early = admission.admit();
  auto late = admission.admit();
  late->wait([&] { gone.push_back("late"); });
  early->wait([&] { gone.push_back("early"); });
  // Waiting again starts the wait afresh: "late" has now waited longest.
  auto newcomer = admission.admit();
  ASSERT_TRUE(newcomer);
  EXPECT_EQ(gone, std::vector<std::string>{"late"});
  EXPECT_EQ(admission.size(), 3u);
  // A waiter that is being served again keeps its place.
  early->serve();
  EXPECT_FALSE(admission.admit());
  early->wait([&] { gone.push_back("early"); });
  auto second_newcomer = admission.admit();
  EXPECT_TRUE(second_newcomer);
  EXPECT_EQ(gone, (std::vector<std::string>{"late", "early"}));
  // A place that gave way no longer counts when its connection goes.
  late.reset();
  early.reset();
  EXPECT_EQ(admission.size(), 3u);
}

TEST(Admission, TheBoundFollowsTheDescriptorLimit) {
  // Three descriptors a tab, some kept for the server itself; never none at all.
  EXPECT_GE(web::connection_bound_from_descriptor_limit(), 1u);
}

}  // namespace
