#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/path/PathCreator.h"

namespace sk {
namespace {

using EOP = EndOfPathInstruction;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

class PathCreatorTest : public ::testing::Test {
 protected:
  PathCreatorTest() {
    parent = world.CreateGameObject("Platform");
    GameObject* go = world.CreateGameObject("Route", parent->transform());
    creator = go->AddComponent<PathCreator>();
    // Local space: 2 units along x, then 2 along z.
    creator->SetPoints({{0, 0, 0}, {2, 0, 0}});
  }
  World world;
  GameObject* parent;
  PathCreator* creator;
};

TEST_F(PathCreatorTest, VertexPathIsInWorldSpaceOfTheTransformAsItStandsNow) {
  ExpectNear(creator->path().GetPointAtDistance(2.0f, EOP::Stop), Vector3(2, 0, 0));

  // Parent moved, turned a quarter about y (x goes to -z) and scaled: the same
  // local points, a new world path, rebuilt on the next ask.
  parent->transform()->SetPosition(Vector3(5, 1, 0));
  parent->transform()->SetEulerAngles(Vector3(0, 90, 0));
  parent->transform()->SetLocalScale(Vector3(3));
  const VertexPath& moved = creator->path();
  EXPECT_NEAR(moved.length(), 6.0f, 1e-4f);
  ExpectNear(moved.GetPointAtDistance(0.0f, EOP::Stop), Vector3(5, 1, 0));
  ExpectNear(moved.GetPointAtDistance(9.0f, EOP::Stop), Vector3(5, 1, -6));
  ExpectNear(moved.GetDirectionAtDistance(3.0f), Vector3(0, 0, -1));

  // The object's own local pose counts as well as its parents'.
  creator->transform()->SetLocalPosition(Vector3(1, 0, 0));
  ExpectNear(creator->path().GetPointAtDistance(0.0f), Vector3(5, 1, -3));
}

TEST_F(PathCreatorTest, NewPointsOrClosingRebuildThePath) {
  EXPECT_NEAR(creator->path().length(), 2.0f, 1e-4f);
  creator->SetPoints({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}});
  const float open = creator->path().length();
  EXPECT_GT(open, 8.0f);
  ExpectNear(creator->path().GetPointAtDistance(open, EOP::Stop), Vector3(4, 0, 4));

  creator->SetClosed(true);
  const VertexPath& loop = creator->path();
  EXPECT_TRUE(creator->bezierPath().isClosed());
  EXPECT_GT(loop.length(), open + 5.0f);
  EXPECT_EQ(loop.GetPointAtDistance(loop.length(), EOP::Stop), loop.vertices().front());
  EXPECT_EQ(creator->bezierPath().anchors().size(), 3u);

  creator->SetBezierPath(BezierPath({{1, 1, 1}, {1, 1, 2}}, false));
  EXPECT_NEAR(creator->path().length(), 1.0f, 1e-4f);
  ExpectNear(creator->path().GetPointAtDistance(0.5f), Vector3(1, 1, 1.5f));
}

TEST_F(PathCreatorTest, RiderReachingTheEndUnderStopComesToRest) {
  // 0.1 s frames at 5 units/s on a 10-unit path: the end is reached in frame 20
  // and frame 21 is the first that cannot move the rider.
  creator->SetPoints({{0, 0, 0}, {10, 0, 0}});
  parent->transform()->SetPosition(Vector3(0.3f, 0.7f, -2.1f));
  GameObject* rider = world.CreateGameObject("Rider");
  float travelled = 0.0f;
  int restedAt = 0;
  for (int frame = 1; frame <= 30 && restedAt == 0; ++frame) {
    travelled += 5.0f * 0.1f;
    const Vector3 before = rider->transform()->position();
    rider->transform()->SetPosition(creator->path().GetPointAtDistance(travelled, EOP::Stop));
    const Vector3 d = rider->transform()->position() - before;
    if (glm::dot(d, d) < 9.99999944e-11f) restedAt = frame;
  }
  EXPECT_EQ(restedAt, 21);
}

}  // namespace
}  // namespace sk
