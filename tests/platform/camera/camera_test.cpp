/*
 * Checks a perspective camera's mapping between world space and screen pixels in both directions,
 * and the choice of a world's main camera. The fixture turns and shifts the camera away from the
 * origin, so that a mix-up of world and camera space shows in the numbers. Expected values come
 * from plain trigonometry on the field of view and the aspect ratio, and the render matrices are
 * then held against the same screen mapping. The screen size is global state: the fixture sets it
 * first and puts the default back afterwards.
 */
#include "platform/camera/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/camera/Screen.h"
#include "platform/core/World.h"

namespace sk {
namespace {

// atan2 of the cross product's length and the dot product stays accurate near 0 and 180 degrees,
// where acos loses precision, and needs no unit vectors.
float AngleDegrees(const Vector3& a, const Vector3& b) {
  return glm::degrees(std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)));
}

// Compares component by component, so a failure shows which axis is off; what names the case.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol,
                const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    // A portrait screen with aspect 0.5625, so swapping width and height would be noticed.
    Screen::SetSize(720, 1280);
    GameObject* go = world.CreateGameObject("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition(Vector3(1, 2, 3));
    go->transform()->SetEulerAngles(Vector3(15, 40, 0));
    cam = go->AddComponent<Camera>();
  }
  ~CameraTest() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }
  World world;
  Camera* cam;
};

TEST_F(CameraTest, ScreenCentreRayIsTheForwardAxis) {
  const Ray ray = cam->ScreenPointToRay(Vector2(360, 640));
  const Transform* t = cam->transform();
  ExpectNear(ray.direction, t->forward(), 1e-5f);
  // The ray starts on the near plane, not at the camera's position.
  ExpectNear(ray.origin, t->position() + t->forward() * cam->nearClipPlane, 1e-5f);
  // The z of a screen point is its depth in world units, here the 7 units walked along the forward
  // axis.
  ExpectNear(cam->WorldToScreenPoint(t->position() + 7.0f * t->forward()), Vector3(360, 640, 7),
             1e-3f);
}

TEST_F(CameraTest, CornersAndEdgesMapToTheFrustumEdges) {
  // Half of the 60 degree vertical field of view. At depth 1 the view reaches 0.577 up and 0.577 *
  // 0.5625 = 0.325 to the side.
  const float tanHalf = std::tan(glm::radians(30.0f));
  const float aspect = 720.0f / 1280.0f;
  // Pixel origin bottom-left: x grows to the camera's right, y to its up.
  struct Case {
    Vector2 pixel;
    float sx, sy;  // sign of the camera-space x and y of the ray
  };
  // A zero marks the middle of an edge, where the ray has no part along that axis.
  const Case cases[] = {{{0, 0}, -1, -1},    {{720, 0}, 1, -1}, {{0, 1280}, -1, 1},
                        {{720, 1280}, 1, 1}, {{360, 0}, 0, -1}, {{0, 640}, -1, 0}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.pixel.x) + "," + std::to_string(c.pixel.y);
    // Taken into camera space, where x is right, y is up and z is forward, so the camera's own
    // pose drops out.
    const Vector3 local =
        cam->transform()->InverseTransformDirection(cam->ScreenPointToRay(c.pixel).direction);
    ExpectNear(local, glm::normalize(Vector3(c.sx * tanHalf * aspect, c.sy * tanHalf, 1)), 1e-5f,
               what);
    // And a point on that frustum edge projects back to the corner pixel.
    const Vector3 onEdge = cam->transform()->TransformPoint(
        Vector3(c.sx * tanHalf * aspect, c.sy * tanHalf, 1) * 4.0f);
    // The point was scaled by 4 from a vector with z = 1, so its depth is 4.
    ExpectNear(cam->WorldToScreenPoint(onEdge), Vector3(c.pixel, 4.0f), 1e-2f, what);
  }
  const Vector3 bottom = cam->ScreenPointToRay(Vector2(360, 0)).direction;
  const Vector3 top = cam->ScreenPointToRay(Vector2(360, 1280)).direction;
  // The field of view is measured vertically, from the bottom centre of the screen to the top
  // centre.
  EXPECT_NEAR(AngleDegrees(bottom, top), 60.0f, 1e-3f);
}

TEST_F(CameraTest, WorldPointProjectedThenUnprojectedAtItsDepthComesBack) {
  const Vector3 points[] = {
      {1, 2, 13}, {-4, 0.5f, 20}, {6, 9, 30}, {1.5f, 1.5f, 3.8f}, {30, -10, 90}};
  for (const Vector3& p : points) {
    const std::string what =
        std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
    const Vector3 screen = cam->WorldToScreenPoint(p);
    // Depth is the distance along the forward axis, not the straight line to the camera: the first
    // point is 10 units away but 7.4 deep.
    const float depth = glm::dot(p - cam->transform()->position(), cam->transform()->forward());
    EXPECT_NEAR(screen.z, depth, 1e-4f) << what;
    ExpectNear(cam->ScreenToWorldPoint(screen), p, 1e-3f, what);
    // The ray through that pixel passes through the point.
    const Ray ray = cam->ScreenPointToRay(screen);
    // Removing the part along the ray leaves the perpendicular offset, whose length is the
    // distance from the point to the ray.
    const Vector3 off = (p - ray.origin) - glm::dot(p - ray.origin, ray.direction) * ray.direction;
    EXPECT_LT(glm::length(off), 1e-3f) << what;
  }
}

TEST_F(CameraTest, RenderMatricesAgreeWithTheScreenMapping) {
  // The planes enclose all the points below, which is what lets their normalised depth be checked
  // against the open range -1 to 1.
  cam->nearClipPlane = 0.5f;
  cam->farClipPlane = 200.0f;
  const Matrix4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
  const Vector3 points[] = {{1, 2, 13}, {-4, 0.5f, 20}, {6, 9, 30}, {30, -10, 90}};
  for (const Vector3& p : points) {
    const Vector4 clip = viewProj * Vector4(p, 1);
    // The divide by w gives coordinates from -1 to 1; (x + 1) / 2 * 720 turns them into pixels, so
    // 0 lands on 360.
    const Vector3 ndc = Vector3(clip) / clip.w;
    const Vector3 screen = cam->WorldToScreenPoint(p);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * 720, screen.x, 1e-2f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * 1280, screen.y, 1e-2f);
    EXPECT_NEAR(clip.w, screen.z, 1e-4f);  // eye depth, in front of a camera looking down -z
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
  }
  const Vector3 fwd = cam->transform()->forward(), pos = cam->transform()->position();
  // Pins the depth convention: the near plane maps to -1 and the far plane to 1.
  for (auto [depth, expected] : {std::pair{0.5f, -1.0f}, std::pair{200.0f, 1.0f}}) {
    const Vector4 clip = viewProj * Vector4(pos + fwd * depth, 1);
    EXPECT_NEAR(clip.z / clip.w, expected, 1e-4f);
  }
}

TEST_F(CameraTest, ScreenSizeChangesTheMapping) {
  // The aspect is now 2, so a point 2 * tan(30) to the right at depth 1 sits on the right edge, at
  // pixel 1000 and half the height.
  Screen::SetSize(1000, 500);
  const Vector3 far =
      cam->transform()->TransformPoint(Vector3(std::tan(glm::radians(30.0f)) * 2.0f, 0, 1));
  ExpectNear(cam->WorldToScreenPoint(far), Vector3(1000, 250, 1), 1e-2f);
  // Nonsense sizes and settings still give finite, usable answers.
  Screen::SetSize(0, -5);
  EXPECT_EQ(Screen::width(), 1);
  EXPECT_EQ(Screen::height(), 1);
  cam->fieldOfView = std::numeric_limits<float>::quiet_NaN();
  cam->nearClipPlane = -1.0f;
  cam->farClipPlane = -1.0f;
  // The centre of the 1x1 screen that the sizes were clamped to.
  const Ray r = cam->ScreenPointToRay(Vector2(0.5f, 0.5f));
  EXPECT_NEAR(glm::length(r.direction), 1.0f, 1e-5f);
  const Matrix4 proj = cam->projectionMatrix();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(proj[i][j]));
}

TEST(CameraMain, IsTheFirstLiveCameraTaggedMainCamera) {
  World world;
  World other;
  // The tag is set before the camera is added.
  auto make = [](World& w, const char* name, const char* tag) {
    GameObject* go = w.CreateGameObject(name);
    go->tag = tag;
    return go->AddComponent<Camera>();
  };
  EXPECT_EQ(Camera::main(world), nullptr);
  // A tagged camera in another world must not be found through this one.
  make(other, "elsewhere", "MainCamera");
  // Created before the tagged ones, which matters at the end of the test: once tagged, it comes
  // first.
  Camera* untagged = make(world, "untagged", "Untagged");
  Camera* first = make(world, "first", "MainCamera");
  Camera* second = make(world, "second", "MainCamera");
  EXPECT_EQ(Camera::main(world), first);

  // Disabling the component and deactivating its object are separate switches; either one makes
  // the search move on, and undoing it brings the camera back.
  first->enabled = false;
  EXPECT_EQ(Camera::main(world), second);
  first->enabled = true;
  first->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(world), second);
  first->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::main(world), first);

  world.Destroy(first->gameObject());
  EXPECT_EQ(Camera::main(world), second);  // already, before the end of the frame
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(Camera::main(world), second);
  // Precedence follows creation and not the time of tagging, so the older camera now wins over
  // second.
  untagged->gameObject()->tag = "MainCamera";
  EXPECT_EQ(Camera::main(world), untagged);
  world.Destroy(untagged->gameObject());
  world.Destroy(second->gameObject());
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(Camera::main(world), nullptr);
}

}  // namespace
}  // namespace sk
