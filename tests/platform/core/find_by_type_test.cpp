// Find-by-type keeps a per-type index of components; whatever the scene does,
// its answers must equal a plain walk over every object in creation order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/core/World.h"

using namespace sk;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};
// A second base before Component's, so the cast moves the pointer.
struct Padding {
  virtual ~Padding() = default;
  int pad = 7;
};
struct Mixed : Padding, Base {};
// Looks things up and adds a component elsewhere while being destroyed.
struct Noisy : Component {
  Ref<GameObject> heir;
  void OnDestroy() override {
    (void)world().FindObjectsOfType<Base>();
    if (heir && !heir->destroyRequested()) heir->AddComponent<Other>();
  }
};

// Takes another object down with it: moved below while it is being destroyed.
struct Adopter : Component {
  Ref<GameObject> orphan;
  void OnDestroy() override {
    if (orphan && !orphan->destroyRequested() && !transform()->IsChildOf(orphan->transform()))
      orphan->transform()->SetParent(transform());
  }
};

// The answer FindObjectsOfType gave before it kept an index.
template <class T>
std::vector<T*> Walk(const std::vector<Ref<GameObject>>& created) {
  std::vector<T*> out;
  for (const Ref<GameObject>& r : created) {
    GameObject* o = r.Get();
    if (!o || !o->activeInHierarchy() || o->destroyRequested()) continue;
    for (auto& c : o->components())
      if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

class FindByType : public ::testing::Test {
 protected:
  World world;
  std::vector<Ref<GameObject>> created;  // every object, in creation order
  std::vector<std::string> steps;        // what happened, for the failure message

  std::vector<GameObject*> Alive() const {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& r : created)
      if (r && !r->destroyRequested()) out.push_back(r.Get());
    return out;
  }
  GameObject* Create(Transform* parent) {
    std::string name = "o";
    name += std::to_string(created.size());
    GameObject* go = world.CreateGameObject(name, parent);
    created.emplace_back(go);
    return go;
  }
  std::string Trail() const {
    std::string s;
    for (size_t i = steps.size() > 6 ? steps.size() - 6 : 0; i < steps.size(); ++i)
      s += steps[i] + "; ";
    return s;
  }
  // asked: which types are looked up now (an index made late must catch up).
  void Check(bool askOther) {
    EXPECT_EQ(world.FindObjectsOfType<Base>(), Walk<Base>(created)) << Trail();
    EXPECT_EQ(world.FindObjectsOfType<Derived>(), Walk<Derived>(created)) << Trail();
    EXPECT_EQ(world.FindObjectsOfType<Mixed>(), Walk<Mixed>(created)) << Trail();
    auto first = Walk<Base>(created);
    EXPECT_EQ(world.FindObjectOfType<Base>(), first.empty() ? nullptr : first.front()) << Trail();
    if (askOther) {
      EXPECT_EQ(world.FindObjectsOfType<Other>(), Walk<Other>(created)) << Trail();
    }
  }
};

TEST_F(FindByType, MatchesAWalkOverEveryObjectThroughRandomSceneChanges) {
  std::mt19937 rng(12345);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  for (int i = 0; i < 4; ++i) Create(nullptr)->AddComponent<Base>();
  for (int step = 0; step < 1500; ++step) {
    std::vector<GameObject*> alive = Alive();
    if (alive.empty()) alive.push_back(Create(nullptr));
    GameObject* a = alive[pick(alive.size())];
    GameObject* b = alive[pick(alive.size())];
    switch (pick(10)) {
      case 0:
        Create(pick(2) ? a->transform() : nullptr);
        steps.push_back("create");
        break;
      case 1: {
        // Components added to older objects must sort among that object's own.
        switch (pick(6)) {
          case 0:
            a->AddComponent<Base>();
            break;
          case 1:
            a->AddComponent<Derived>();
            break;
          case 2:
            a->AddComponent<Other>();
            break;
          case 3:
            a->AddComponent<Mixed>();
            break;
          case 4:
            a->AddComponent<Noisy>()->heir = Ref<GameObject>(b);
            break;
          default:
            a->AddComponent<Adopter>()->orphan = Ref<GameObject>(b);
            break;
        }
        steps.push_back("add to " + a->name);
        break;
      }
      case 2:
        a->SetActive(!a->activeSelf());
        steps.push_back("toggle " + a->name);
        break;
      case 3:
        a->transform()->SetParent(pick(3) == 0 ? nullptr : b->transform());
        steps.push_back("parent " + a->name + " to " + b->name);
        break;
      case 4:
        world.Destroy(a);
        steps.push_back("destroy " + a->name);
        break;
      case 5: {
        const auto& comps = a->components();
        if (comps.size() > 1) world.Destroy(comps[1 + pick(comps.size() - 1)].get());
        steps.push_back("destroy a component of " + a->name);
        break;
      }
      case 6:
        world.Destroy(a, kFrame * static_cast<float>(1 + pick(3)));
        steps.push_back("destroy later " + a->name);
        break;
      default:
        world.Frame(kFrame);
        steps.push_back("frame");
        break;
    }
    // Other is first asked a third of the way in, long after its components came.
    Check(step > 500);
    if (HasFailure()) return;
  }
}

TEST_F(FindByType, KeepsCreationOrderWhenAnOlderObjectGainsAComponent) {
  GameObject* first = Create(nullptr);
  GameObject* second = Create(nullptr);
  Derived* late = nullptr;
  auto* early = second->AddComponent<Base>();
  EXPECT_EQ(world.FindObjectsOfType<Base>(), (std::vector<Base*>{early}));
  late = first->AddComponent<Derived>();
  EXPECT_EQ(world.FindObjectsOfType<Base>(), (std::vector<Base*>{late, early}));
  EXPECT_EQ(world.FindObjectOfType<Base>(), late);
  auto* mixed = second->AddComponent<Mixed>();
  EXPECT_EQ(static_cast<Base*>(world.FindObjectsOfType<Mixed>().front()),
            static_cast<Base*>(mixed));
  EXPECT_EQ(world.FindObjectsOfType<Base>(), (std::vector<Base*>{late, early, mixed}));
  world.Destroy(first);
  world.Frame(kFrame);
  EXPECT_EQ(world.FindObjectsOfType<Base>(), (std::vector<Base*>{early, mixed}));
}

}  // namespace
