#include "aim_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "app/ContentSetup.h"
#include "app/GameSetup.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace sk;

namespace aimtest {

GameObject* BuildArrowBody(World& w, Transform* parent, const std::string& name) {
  GameObject* go = w.CreateGameObject(name, parent);
  go->tag = "Arrow";
  go->layer = Layers::kIgnoreRaycast;
  auto* rb = static_cast<Rigidbody*>(go->AttachComponentQuiet(std::make_unique<Rigidbody>()));
  rb->isKinematic = true;
  rb->useGravity = false;
  auto* box = static_cast<BoxCollider*>(go->AttachComponentQuiet(std::make_unique<BoxCollider>()));
  box->isTrigger = true;
  box->size = Vector3(0.06f, 0.06f, 1.0f);
  return go;
}

TemplateRef TestArrowTemplate(const std::string& name) {
  return std::make_shared<CodeTemplate>(name, [name](World& w, Transform* parent) {
    GameObject* go = BuildArrowBody(w, parent, name);
    go->AttachComponentQuiet(std::make_unique<TestArrow>());
    return go;
  });
}

AimTest::AimTest() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "skewer-aim-XXXXXX").string();
  dir = mkdtemp(tmpl.data());
  Log::SetQuiet(true);
  Log::StartCapture();
  Options options;
  options.headless = true;
  options.seed = 11;
  BuildWorld(world, options, dir);
  input = world.GetSystem<Input>()->backend<ScriptedInput>();
  GameObject* cam = world.CreateGameObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(Vector3(0.0f, 1.0f, 0.0f));
  camera = cam->AddComponent<Camera>();
}

AimTest::~AimTest() {
  Log::StopCapture();
  Log::SetQuiet(false);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void AimTest::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world.Frame(dt);
}

double AimTest::RunUntil(const std::function<bool()>& pred, double limit) {
  const double start = world.time().timeDouble();
  while (world.time().timeDouble() - start < limit + 1e-6) {
    world.Frame(kFrame);
    if (pred()) return world.time().timeDouble() - start;
  }
  return -1.0;
}

GameObject* AimTest::Box(const std::string& tag, const Vector3& pos, const Vector3& size,
                         const std::string& name) {
  GameObject* go = world.CreateGameObject(name);
  go->tag = tag;
  go->transform()->SetPosition(pos);
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

Vector3 AimTest::ScreenOf(const Vector3& worldPoint) const {
  return camera->WorldToScreenPoint(worldPoint);
}

ContentLibrary& AimTest::Content() {
  static std::unique_ptr<ContentLibrary> lib = [] {
    auto l = std::make_unique<ContentLibrary>(ContentLibrary::FindRoot());
    RegisterAllContent(*l);
    std::string error;
    if (!l->LoadProject(error)) ADD_FAILURE() << error;
    return l;
  }();
  return *lib;
}

TemplateRef AimTest::LoadTemplate(const std::string& path) {
  std::string error;
  TemplateRef t = Content().LoadTemplate(path, error);
  EXPECT_TRUE(t) << error;
  return t;
}

}  // namespace aimtest
