// Walking on the horizontal plane towards a target.
#include <gtest/gtest.h>

#include "enemies/EnemyMove.h"
#include "platform/core/World.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"

using namespace sk;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

struct Walker {
  World world;
  EnemyMove* move;
  Transform* target;
  // Leaves the mover inactive at the origin, facing +z, so each test chooses when walking starts.
  Walker(Vector3 targetPos, float speed, float rotationSpeed) {
    target = world.CreateGameObject("LostWall")->transform();
    target->SetPosition(targetPos);
    move = world.CreateGameObject("Enemy")->AddComponent<EnemyMove>();
    move->speed = speed;
    move->rotationSpeed = rotationSpeed;
  }
  Transform* self() const { return move->transform(); }
  float HeadingTo() const {  // degrees between facing and the target direction on the plane
    Vector3 to = target->position() - self()->position();
    // Height is dropped so that a target above or below doesn't count as a heading error.
    to.y = 0;
    return Angle(self()->forward(), to);
  }
};
}  // namespace

TEST(EnemyMove, WalksFromTheFrameAfterActivate) {
  Walker w(Vector3(0, 0, 10), 3.0f, 60.0f);
  w.move->Activate(w.target);
  EXPECT_TRUE(w.move->active);
  EXPECT_EQ(w.move->target(), w.target);
  // The frame of Activate itself walks nowhere, so the distance may fall one step short: 3 / 60 =
  // 0.05 units, which the tolerance of 0.06 covers.
  w.world.Run(1.0f);
  // 60 frames, each moving speed * dt along +z: 3 units.
  EXPECT_NEAR(w.self()->position().z, 3.0f, 0.06f);
  EXPECT_NEAR(w.self()->position().x, 0.0f, 1e-4f);
}

TEST(EnemyMove, SpeedZeroOnlyTurns) {
  // The target lies 90 degrees to the right of the starting direction, so a small heading at the
  // end proves that turning doesn't depend on moving.
  Walker w(Vector3(10, 0, 0), 0.0f, 60.0f);
  w.move->Activate(w.target);
  w.world.Run(0.5f);
  EXPECT_EQ(w.self()->position(), Vector3(0.0f));
  EXPECT_LT(w.HeadingTo(), 0.5f);
}

TEST(EnemyMove, TargetBehindIsReachedByTurningOverSeveralFrames) {
  // rotationSpeed 6 at 60 fps covers a tenth of the remaining turn each frame.
  Walker w(Vector3(0.5f, 0, -10), 1.0f, 6.0f);
  w.move->Activate(w.target);
  w.world.Frame(kFrame);  // Activate's own frame: no walking yet
  std::vector<float> headings;
  for (int i = 0; i < 30; ++i) {
    Vector3 before = w.self()->position();
    w.world.Frame(kFrame);
    // Each frame moves along the facing reached in that frame.
    Vector3 step = w.self()->position() - before;
    EXPECT_NEAR(Angle(step, w.self()->forward()), 0.0f, 0.5f);
    headings.push_back(w.HeadingTo());
  }
  // The turn starts at about 177 degrees. A tenth less after one frame is about 159, and 30 frames
  // leave 177 * 0.9^30, about 7.5, which is where the limits of 100 and 10 come from.
  EXPECT_GT(headings[0], 100.0f);  // still facing mostly away after one frame
  for (size_t i = 1; i < headings.size(); ++i) EXPECT_LE(headings[i], headings[i - 1] + 0.01f);
  EXPECT_LT(headings.back(), 10.0f);
}

TEST(EnemyMove, NeverTiltsWhateverTheTargetHeight) {
  // One target far below the walker's height of 1.5, one slightly above and one far above.
  for (float h : {-50.0f, 3.0f, 40.0f}) {
    Walker w(Vector3(4, h, 6), 2.0f, 60.0f);
    w.self()->SetPosition(Vector3(0, 1.5f, 0));
    w.move->Activate(w.target);
    w.world.Run(1.0f);
    Vector3 e = EulerAngles(w.self()->rotation());
    EXPECT_NEAR(e.x, 0.0f, 1e-3f) << h;
    EXPECT_NEAR(e.z, 0.0f, 1e-3f) << h;
    EXPECT_FLOAT_EQ(w.self()->position().y, 1.5f) << h;
  }
}

TEST(EnemyMove, InactiveDoesNothingAndActivateTwiceKeepsTheTarget) {
  Walker w(Vector3(0, 0, 10), 3.0f, 60.0f);
  w.world.Run(0.5f);
  EXPECT_EQ(w.self()->position(), Vector3(0.0f));
  w.move->Activate(w.target);
  w.move->Activate(w.target);
  w.world.Run(0.5f);
  EXPECT_EQ(w.move->target(), w.target);
  // Clearing the flag is enough to stop the walker on the spot, even with its target still set.
  w.move->active = false;
  Vector3 stopped = w.self()->position();
  w.world.Run(0.5f);
  EXPECT_EQ(w.self()->position(), stopped);
}

TEST(EnemyMove, GeneratePathRunsThroughThePoints) {
  VertexPath p = EnemyMove::GeneratePath({Vector3(0, 0, 0), Vector3(0, 5, 5), Vector3(3, 0, 10)}, false);
  EXPECT_NEAR(glm::distance(p.GetPointAtDistance(0, EndOfPathInstruction::Stop), Vector3(0)), 0.0f, 1e-4f);
  // A distance far past the end is clamped by Stop to the last point.
  EXPECT_NEAR(glm::distance(p.GetPointAtDistance(1e6f, EndOfPathInstruction::Stop), Vector3(3, 0, 10)), 0.0f,
              1e-4f);
  // The straight line from first to last point is about 10.4 long; passing through the raised
  // middle point makes any such path longer.
  EXPECT_GT(p.length(), glm::distance(Vector3(0), Vector3(3, 0, 10)));
}
