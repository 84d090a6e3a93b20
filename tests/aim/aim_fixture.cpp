/*
 * Provides the scene that aim tests run in. The fixture's constructor builds a headless world with
 * its own temporary directory and a main camera; a test then adds boxes, enemies or arrows and
 * moves time on with Frames or RunUntil. The world is new for each test, whereas the content
 * library is loaded at first use and shared by all later ones.
 */
#include "aim_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "app/ContentSetup.h"
#include "app/GameSetup.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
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
  // Kinematic and without gravity, the body goes where code moves it and not where forces push it.
  rb->isKinematic = true;
  rb->useGravity = false;
  auto* box = static_cast<BoxCollider*>(go->AttachComponentQuiet(std::make_unique<BoxCollider>()));
  box->isTrigger = true;
  // Long on z, the flight direction, and thin across it: 1 unit against 0.06.
  box->size = Vector3(0.06f, 0.06f, 1.0f);
  return go;
}

TemplateRef TestArrowTemplate(const std::string& name) {
  // The name is captured by value because the template outlives this call and may build arrows
  // much later.
  return std::make_shared<CodeTemplate>(name, [name](World& w, Transform* parent) {
    GameObject* go = BuildArrowBody(w, parent, name);
    go->AttachComponentQuiet(std::make_unique<TestArrow>());
    return go;
  });
}

namespace {

struct BoneSpec {
  const char* name;
  const char* parent;  // "" for the hips
  const char* tag;
  Vector3 local;  // from the parent bone
  Vector3 size;   // collider box
};

// A parent must stand above its children, since MakeEnemy looks parents up among the bones already
// made. Offsets add up along the chain: Head ends at 1.0 + 0.35 + 0.4 = 1.75 above the root, and
// Foot.L at 1.0 - 0.22 - 0.4 - 0.3 = 0.08.
const BoneSpec kBones[] = {
    {"Hips", "", "Hips", Vector3(0, 1.0f, 0), Vector3(0.34f, 0.2f, 0.22f)},
    {"Chest", "Hips", "Chest", Vector3(0, 0.35f, 0), Vector3(0.4f, 0.42f, 0.24f)},
    {"Head", "Chest", "Head", Vector3(0, 0.4f, 0), Vector3(0.26f, 0.28f, 0.26f)},
    {"Arm.L", "Chest", "Arm", Vector3(-0.36f, 0.12f, 0), Vector3(0.26f, 0.11f, 0.11f)},
    {"ForeArm.L", "Arm.L", "Arm", Vector3(-0.28f, 0, 0), Vector3(0.26f, 0.1f, 0.1f)},
    {"Hand.L", "ForeArm.L", "Arm", Vector3(-0.24f, 0, 0), Vector3(0.16f, 0.09f, 0.09f)},
    {"Arm.R", "Chest", "Arm", Vector3(0.36f, 0.12f, 0), Vector3(0.26f, 0.11f, 0.11f)},
    {"ForeArm.R", "Arm.R", "Arm", Vector3(0.28f, 0, 0), Vector3(0.26f, 0.1f, 0.1f)},
    {"Hand.R", "ForeArm.R", "Arm", Vector3(0.24f, 0, 0), Vector3(0.16f, 0.09f, 0.09f)},
    {"UpperLeg.L", "Hips", "Leg", Vector3(-0.12f, -0.22f, 0), Vector3(0.14f, 0.36f, 0.14f)},
    {"Leg.L", "UpperLeg.L", "Leg", Vector3(0, -0.4f, 0), Vector3(0.12f, 0.36f, 0.12f)},
    {"Foot.L", "Leg.L", "Leg", Vector3(0, -0.3f, -0.05f), Vector3(0.12f, 0.08f, 0.22f)},
    {"UpperLeg.R", "Hips", "Leg", Vector3(0.12f, -0.22f, 0), Vector3(0.14f, 0.36f, 0.14f)},
    {"Leg.R", "UpperLeg.R", "Leg", Vector3(0, -0.4f, 0), Vector3(0.12f, 0.36f, 0.12f)},
    {"Foot.R", "Leg.R", "Leg", Vector3(0, -0.3f, -0.05f), Vector3(0.12f, 0.08f, 0.22f)},
};

}  // namespace

GameObject* TestEnemy::Bone(const std::string& name) const {
  for (Bodypart* bp : root->GetComponentsInChildren<Bodypart>(true))
    if (bp->gameObject()->name == name) return bp->gameObject();
  // The hips carry no Bodypart, so the search above cannot find them; they are reached by child
  // index instead, which relies on the order in which MakeEnemy creates the objects. Any other
  // unknown name gives null.
  Transform* hips = root->transform()->GetChild(1)->GetChild(0);
  return hips->gameObject()->name == name ? hips->gameObject() : nullptr;
}

Bodypart* TestEnemy::Part(const std::string& name) const {
  GameObject* b = Bone(name);
  return b ? b->GetComponent<Bodypart>() : nullptr;
}

Vector3 TestEnemy::Centre(const std::string& name) const {
  // The name must be that of an existing bone, as the result of Bone is used directly. The
  // position is also the collider's centre because MakeEnemy sets only the size of each box.
  return Bone(name)->transform()->position();
}

TestEnemy MakeEnemy(World& w, const Vector3& pos, bool kinematic) {
  TestEnemy e;
  e.root = w.CreateGameObject("Enemy");
  e.root->tag = "Enemy";
  e.root->transform()->SetPosition(pos);
  // Created before the ragdoll so that the ragdoll becomes child 1, the index Bone depends on.
  w.CreateGameObject("Shadow", e.root->transform());
  GameObject* ragdoll = w.CreateGameObject("Ragdoll", e.root->transform());
  std::vector<std::pair<std::string, Transform*>> made;
  auto find = [&made](const std::string& n) -> Transform* {
    for (auto& [name, t] : made)
      if (name == n) return t;
    return nullptr;
  };
  for (const BoneSpec& b : kBones) {
    // An empty parent name, as the hips have, hangs the bone on the ragdoll object.
    Transform* parent = *b.parent ? find(b.parent) : ragdoll->transform();
    GameObject* go = w.CreateGameObject(b.name, parent);
    go->tag = b.tag;
    go->transform()->SetLocalPosition(b.local);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = kinematic;
    rb->mass = 2.0f;
    go->AddComponent<BoxCollider>()->size = b.size;
    if (std::string(b.tag) != "Hips") go->AddComponent<Bodypart>();
    made.emplace_back(b.name, go->transform());
  }
  w.CreateGameObject("Character", e.root->transform());
  // Added last, when the bones, bodies and colliders are all in place for it.
  e.enemy = e.root->AddComponent<Enemy>();
  return e;
}

AimTest::AimTest() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "skewer-aim-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer; it also creates the
  // directory before BuildWorld receives it.
  dir = mkdtemp(tmpl.data());
  Log::SetQuiet(true);
  // Capture starts before BuildWorld, so messages logged during set-up are caught too.
  Log::StartCapture();
  Options options;
  options.headless = true;
  // A fixed seed makes random choices repeat from run to run.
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
  // The error_code form reports failure without throwing, which a destructor must not do. The
  // world is a member and is destroyed only after this body, so the directory goes first.
  std::filesystem::remove_all(dir, ec);
}

void AimTest::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world.Frame(dt);
}

double AimTest::RunUntil(const std::function<bool()>& pred, double limit) {
  const double start = world.time().timeDouble();
  // The predicate is tested after a frame, so at least one frame runs even with a limit of 0. The
  // small margin absorbs rounding and lets one more frame start right at the limit: with 0.1,
  // success in the seventh frame returns about 0.117.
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
  // Set up on the first call only. Types are registered before the project loads, so that their
  // names are known by then. A load error is recorded as a failure of the test that called first,
  // and the library is still returned.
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
  // ASSERT_TRUE cannot be used in a function that returns a value, so after a failure the caller
  // still receives a null template and has to check it.
  EXPECT_TRUE(t) << error;
  return t;
}

}  // namespace aimtest
