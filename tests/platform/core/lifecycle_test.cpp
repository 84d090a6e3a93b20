// Lifecycle of objects and components in a real world loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"

using namespace sk;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Records every callback it gets into a shared journal.
struct Journal : Component {
  // Borrowed, not owned: the vector has to outlive the component, because OnDestroy still writes
  // to it. While it is null, callbacks are dropped silently.
  std::vector<std::string>* out = nullptr;
  std::string id;
  // Entries have the form id:callback, such as "a:awake", and the tests match these strings
  // exactly.
  void Note(const char* what) {
    if (out) out->push_back(id + ":" + what);
  }
  void Awake() override { Note("awake"); }
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void FixedUpdate() override { Note("fixed"); }
  void OnDestroy() override { Note("destroy"); }
};

Journal* AddJournal(GameObject* go, std::vector<std::string>& log, const std::string& id) {
  // Set the journal before waking so Awake is recorded: build quietly, then wake.
  auto j = std::make_unique<Journal>();
  j->out = &log;
  j->id = id;
  // Taken before the move, which leaves j empty. From then on the object owns the component, and
  // the returned pointer is valid only until that component is destroyed.
  auto* raw = j.get();
  go->AttachComponent(std::move(j));
  return raw;
}

int Count(const std::vector<std::string>& log, const std::string& entry) {
  int n = 0;
  // The comparison yields 0 or 1, so the sum is the number of exact matches.
  for (auto& e : log) n += e == entry;
  return n;
}

}  // namespace

TEST(Lifecycle, AwakeAtOnceStartBeforeFirstFrameThenUpdateEachFrame) {
  std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
  World world;
  auto* go = world.CreateGameObject("a");
  AddJournal(go, log, "a");
  ASSERT_EQ(log, (std::vector<std::string>{"a:awake"}));
  world.Frame(kFrame);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[1], "a:start");  // before the first fixed step and update
  world.Frame(kFrame);
  // Checked after two frames: Start must not repeat, while Update has run once in each. Fixed
  // steps are not counted, since their number per frame depends on the time step.
  EXPECT_EQ(Count(log, "a:start"), 1);
  EXPECT_EQ(Count(log, "a:update"), 2);
}

TEST(Lifecycle, StartRunsAfterEveryAwakeOfTheScene) {
  std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
  World world;
  // The builder only runs when a scene is loaded, and it captures the log by reference, so the log
  // has to be declared first.
  world.SetSceneBuilder([&](World& w, int) {
    for (const char* id : {"x", "y"}) {
      auto* go = w.CreateGameObject(id);
      AddJournal(go, log, id);
    }
  });
  // Building wakes x and y at once, but neither starts until the frame below. A world that started
  // each object as it was made would log x:start before y:awake.
  world.LoadSceneNow(0);
  world.Frame(kFrame);
  ASSERT_GE(log.size(), 4u);
  // Only the first four entries are compared, because fixed steps and updates of the same frame
  // follow them.
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4),
            (std::vector<std::string>{"x:awake", "y:awake", "x:start", "y:start"}));
}

TEST(Lifecycle, ComponentCreatedInStartStartsBeforeFirstUpdate) {
  struct Spawner : Component {
    // Has no initial value and must be set before the first frame, since Start is the first code
    // to read it.
    std::vector<std::string>* out;
    void Start() override {
      // Adds an object while the world is in the middle of starting components, so the new Journal
      // must be picked up in the same round instead of waiting for the next frame.
      auto* child = world().CreateGameObject("child");
      AddJournal(child, *out, "child");
    }
    void Update() override { out->push_back("spawner:update"); }
  };
  std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
  World world;
  auto* s = world.CreateGameObject("s")->AddComponent<Spawner>();
  s->out = &log;
  world.Frame(kFrame);
  // Finds the first occurrence of each entry; both iterators belong to the same vector, so
  // comparing them compares the order of events.
  auto start = std::find(log.begin(), log.end(), "child:start");
  auto update = std::find(log.begin(), log.end(), "spawner:update");
  ASSERT_NE(start, log.end());
  ASSERT_NE(update, log.end());
  EXPECT_LT(start, update);
}

TEST(Lifecycle, InactiveObjectWakesWhenActivated) {
  std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
  World world;
  auto* parent = world.CreateGameObject("p");
  parent->SetActive(false);
  // The child's own flag stays on, yet it counts as inactive because its parent is off. That is
  // enough to hold back Awake as well as Start and Update.
  auto* child = world.CreateGameObject("c", parent->transform());
  AddJournal(child, log, "c");
  world.Frame(kFrame);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  // The wake happens inside this call, as the log shows before another frame runs. Start still
  // waits for the next frame.
  parent->SetActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_EQ(log, (std::vector<std::string>{"c:awake"}));
  world.Frame(kFrame);
  EXPECT_EQ(Count(log, "c:start"), 1);
  EXPECT_GE(Count(log, "c:update"), 1);
}

TEST(Lifecycle, DestructionIsDeferredToEndOfFrameAndRefsReadMissing) {
  struct Killer : Component {
    Ref<GameObject> victim;
    bool victimAliveAfterDestroy = false;
    void Update() override {
      // After the victim is gone the Ref reads as empty, so later updates do nothing.
      if (!victim) return;
      world().Destroy(victim.Get());
      // Read straight after the request, within the same Update, to record that the victim still
      // exists at that point.
      victimAliveAfterDestroy = static_cast<bool>(victim);
    }
  };
  std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
  World world;
  auto* victim = world.CreateGameObject("victim");
  auto* child = world.CreateGameObject("child", victim->transform());
  auto* j = AddJournal(child, log, "child");
  auto* k = world.CreateGameObject("killer")->AddComponent<Killer>();
  k->victim = victim;
  // Only the parent is destroyed, so these three references show that its child goes too, together
  // with the child's components and Transform.
  Ref<Journal> childComp(j);
  Ref<GameObject> childRef(child);
  Ref<Transform> tRef(child->transform());
  world.Frame(kFrame);
  EXPECT_TRUE(k->victimAliveAfterDestroy);  // still there within the frame
  EXPECT_FALSE(k->victim);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(childComp);
  EXPECT_FALSE(tRef);
  EXPECT_EQ(Count(log, "child:destroy"), 1);
  // Victim and child are gone, which leaves the killer.
  EXPECT_EQ(world.objectCount(), 1u);
}

TEST(Lifecycle, DelayedDestructionWaitsGameSeconds) {
  World world;
  auto* go = world.CreateGameObject("fx");
  Ref<GameObject> ref(go);
  world.Destroy(go, 2.0f);
  // 1.9 seconds is short of the 2.0 asked for; the further 0.2 brings the total to 2.1 and passes
  // it. The margins keep frame rounding from deciding the result.
  world.Run(1.9f);
  EXPECT_TRUE(ref);
  world.Run(0.2f);
  EXPECT_FALSE(ref);
}

TEST(Lifecycle, DestroyingOneComponentLeavesTheObject) {
  std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
  World world;
  auto* go = world.CreateGameObject("a");
  auto* j = AddJournal(go, log, "a");
  Ref<Journal> ref(j);
  // Passing a component removes just that component; passing its GameObject would remove the whole
  // object.
  world.Destroy(j);
  world.Frame(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<Journal>(), nullptr);
  EXPECT_EQ(Count(log, "a:destroy"), 1);
  EXPECT_EQ(world.objectCount(), 1u);
}

namespace {
// The one-instance pattern: the first becomes the instance and survives reloads.
struct Keeper : Component {
  // Static, so it is shared by all worlds in the process and has to be reset before a test uses
  // it.
  static inline Keeper* instance = nullptr;
  static inline int wakes = 0;
  void Awake() override {
    ++wakes;
    if (instance == nullptr) {
      instance = this;
      world().DontDestroyOnLoad(gameObject());
    } else {
      // Only a request: the duplicate stays until the world next clears destroyed objects, so for
      // a short time two Keepers exist.
      world().Destroy(gameObject());
    }
  }
  void OnDestroy() override {
    // The duplicate is destroyed as well, and without this test it would clear the pointer to the
    // survivor.
    if (instance == this) instance = nullptr;
  }
};
}  // namespace

TEST(Lifecycle, SurvivorsAndOneInstanceAcrossReload) {
  Keeper::instance = nullptr;
  Keeper::wakes = 0;
  {
    // The inner scope ends the world before the last check, so that the survivor's OnDestroy has
    // run and cleared the instance.
    World world;
    int builds = 0;
    world.SetSceneBuilder([&](World& w, int index) {
      EXPECT_EQ(index, 0);
      ++builds;
      // Runs on each load, so the reload makes a second Keeper while the first is still alive,
      // which is the case the pattern has to handle.
      w.CreateGameObject("Keeper")->AddComponent<Keeper>();
      w.CreateGameObject("Level");
    });
    world.LoadSceneNow(0);
    Keeper* first = Keeper::instance;
    ASSERT_NE(first, nullptr);
    Ref<GameObject> level(world.Find("Level"));
    world.Frame(kFrame);
    world.LoadScene(0);  // takes effect at the end of the frame
    EXPECT_TRUE(level);
    // At the end of this frame the old Level is destroyed and the builder runs again, bringing
    // builds and wakes to 2. The new Keeper finds the instance taken and asks to be destroyed.
    world.Frame(kFrame);
    EXPECT_FALSE(level);
    world.Frame(kFrame);  // the copy destroyed itself at the end of that frame
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(Keeper::wakes, 2);
    EXPECT_EQ(Keeper::instance, first);
    EXPECT_EQ(world.FindObjectsOfType<Keeper>().size(), 1u);
    // The old Level is gone, so this is the one built by the reload.
    EXPECT_NE(world.Find("Level"), nullptr);
  }
  EXPECT_EQ(Keeper::instance, nullptr);
}

TEST(Lifecycle, FindByTypeSkipsInactiveObjects) {
  struct Marker : Component {};
  World world;
  auto* a = world.CreateGameObject("a");
  a->AddComponent<Marker>();
  auto* b = world.CreateGameObject("b");
  auto* mb = b->AddComponent<Marker>();
  a->SetActive(false);
  // a was created first and would be the answer if inactive objects counted.
  EXPECT_EQ(world.FindObjectOfType<Marker>(), mb);
  b->SetActive(false);
  EXPECT_EQ(world.FindObjectOfType<Marker>(), nullptr);
}

// Find-by-type answers from a cache: every change that alters the answer must
// show in the very next call, asked between changes as game code does.
TEST(Lifecycle, FindByTypeSeesEveryChangeAtOnce) {
  struct Marker : Component {};
  struct Special : Marker {};
  World world;
  auto* parent = world.CreateGameObject("parent");
  auto* child = world.CreateGameObject("child", parent->transform());
  // Asked before a Marker exists, so that an empty answer is already cached when the component is
  // added.
  EXPECT_EQ(world.FindObjectOfType<Marker>(), nullptr);
  auto* m = child->AddComponent<Marker>();
  EXPECT_EQ(world.FindObjectOfType<Marker>(), m) << "a component added";
  EXPECT_EQ(world.FindObjectOfType<Special>(), nullptr);
  parent->SetActive(false);
  EXPECT_EQ(world.FindObjectOfType<Marker>(), nullptr) << "a parent deactivated";
  parent->SetActive(true);
  EXPECT_EQ(world.FindObjectOfType<Marker>(), m) << "the parent active again";
  auto* other = world.CreateGameObject("other");
  auto* s = other->AddComponent<Special>();
  // Special derives from Marker, so its arrival must also update the answer for the base type. The
  // order is that of object creation, m before s.
  EXPECT_EQ(world.FindObjectsOfType<Marker>(), (std::vector<Marker*>{m, s})) << "a derived type";
  auto* hidden = world.CreateGameObject("hidden");
  hidden->SetActive(false);
  // Neither the child nor its component changes here; only the new parent makes it inactive, so
  // reparenting has to refresh the answer too.
  child->transform()->SetParent(hidden->transform());
  EXPECT_EQ(world.FindObjectsOfType<Marker>(), (std::vector<Marker*>{s})) << "moved under an inactive object";
  child->transform()->SetParent(nullptr);
  world.Destroy(other);
  // No frame has run since the Destroy request. The object still exists, but lookups already leave
  // it out.
  EXPECT_EQ(world.FindObjectsOfType<Marker>(), (std::vector<Marker*>{m})) << "destroy asked: gone at once";
  world.Destroy(m);
  world.Frame(kFrame);
  EXPECT_EQ(world.FindObjectOfType<Marker>(), nullptr) << "a component destroyed";
  EXPECT_EQ(world.FindObjectsOfType<Special>().size(), 0u);
}

TEST(Lifecycle, GetComponentsInChildrenIsDepthFirstInSiblingOrderActiveOnly) {
  struct Tagged : Component {};
  World world;
  auto* root = world.CreateGameObject("root");
  auto* a = world.CreateGameObject("a", root->transform());
  auto* a1 = world.CreateGameObject("a1", a->transform());
  auto* b = world.CreateGameObject("b", root->transform());
  auto* c = world.CreateGameObject("c", root->transform());
  for (auto* go : {root, a, a1, b, c}) go->AddComponent<Tagged>();
  b->SetActive(false);
  std::vector<std::string> names;
  for (auto* t : root->GetComponentsInChildren<Tagged>()) names.push_back(t->gameObject()->name);
  // a1 comes before c because a's subtree is finished before the next sibling; b is left out as
  // inactive.
  EXPECT_EQ(names, (std::vector<std::string>{"root", "a", "a1", "c"}));
  // Both searches begin at the object itself, so a component there wins over those of parents or
  // children.
  EXPECT_EQ(a1->GetComponentInParent<Tagged>(), a1->GetComponent<Tagged>());
  EXPECT_EQ(c->GetComponentInChildren<Tagged>(), c->GetComponent<Tagged>());
}

TEST(Lifecycle, InstanceIdsAreUniqueNonZeroAndFloatFormMatches) {
  World world;
  std::vector<int32_t> ids;
  for (int i = 0; i < 100; ++i) ids.push_back(world.CreateGameObject("o")->GetInstanceID());
  // Sorting puts equal ids next to each other, so adjacent_find only has to look at neighbours.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 0);
  auto* go = world.CreateGameObject("p");
  EXPECT_EQ(go->GetInstanceIDFloat(), static_cast<float>(go->GetInstanceID()));
}

namespace {
// A template made in code, so Instantiate can be tested without loading files. Build returns the
// root with its plain name; the suffix is added by Instantiate.
struct Tmpl : ObjectTemplate {
  std::string n = "Arrow";
  const std::string& name() const override { return n; }
  GameObject* Build(World& w, Transform* parent) const override {
    auto* root = w.CreateGameObject(n, parent);
    w.CreateGameObject("Tip", root->transform());
    return root;
  }
};
}  // namespace

TEST(Lifecycle, InstantiateNamesCloneAndPlacesBelowParent) {
  World world;
  Tmpl t;
  auto* holder = world.CreateGameObject("holder");
  holder->transform()->SetPosition(Vector3(10, 0, 0));
  // The position is in world space even with a parent. With the holder at x = 10, treating it as
  // local would put the object at x = 11 instead of 1.
  auto* a = world.Instantiate(t, Vector3(1, 2, 3), Quaternion(1, 0, 0, 0), holder->transform());
  EXPECT_EQ(a->name, "Arrow (Clone)");
  EXPECT_EQ(a->transform()->parent(), holder->transform());
  EXPECT_EQ(a->transform()->GetChild(0)->gameObject()->name, "Tip");
  EXPECT_NEAR(glm::distance(a->transform()->position(), Vector3(1, 2, 3)), 0.0f, 1e-5f);
}

// The loop stops calling callbacks a type does not have; every callback a type
// or one of its bases has must still come each frame.
TEST(Lifecycle, InheritedAndPartialCallbacksStillRunEveryFrame) {
  // Holds the counters but overrides no callbacks, so a count that stays 0 shows that nothing was
  // called.
  struct Counts : Component {
    int updates = 0, lates = 0, fixeds = 0;
  };
  struct OnlyLate : Counts {
    void LateUpdate() override { ++lates; }
  };
  struct Ticker : Counts {
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixeds; }
  };
  // Declares no callback of its own; a check that looked only at the most derived type would
  // wrongly stop calling Update and FixedUpdate on it.
  struct InheritsTicker : Ticker {};
  World world;
  auto* go = world.CreateGameObject("go");
  auto* late = go->AddComponent<OnlyLate>();
  auto* inherited = go->AddComponent<InheritsTicker>();
  auto* ticker = world.CreateGameObject("other")->AddComponent<Ticker>();
  const int frames = 30;
  for (int i = 0; i < frames; ++i) world.Frame(kFrame);
  // Started in the first frame and called in every one.
  EXPECT_EQ(late->lates, frames);
  EXPECT_EQ(late->updates, 0);
  EXPECT_EQ(inherited->updates, frames);
  EXPECT_EQ(ticker->updates, frames);
  EXPECT_GT(inherited->fixeds, 0);
  // The exact number of fixed steps depends on the time step, so the two tickers are compared with
  // each other instead of with a constant.
  EXPECT_EQ(inherited->fixeds, ticker->fixeds);
  go->SetActive(false);
  world.Frame(kFrame);
  go->SetActive(true);
  world.Frame(kFrame);
  // 30 frames, one missed while inactive, then one more gives 31. Switching the object off must
  // not drop it from the update loop for good.
  EXPECT_EQ(late->lates, frames + 1) << "inactive for one frame, then called again";
}
