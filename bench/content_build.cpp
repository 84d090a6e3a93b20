// Building a template tree from content against building the same tree by hand.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

namespace fs = std::filesystem;

// The one component type both builders attach. Its four fields have four different types, one of
// them a reference to another object, so filling it exercises each kind.
struct Mover : sk::Component {
  float speed = 0.0f;
  sk::Vector3 offset{0.0f};
  bool active = false;
  sk::Ref<sk::Transform> target;
};

constexpr int kChildren = 20;
// A round builds 64 trees of 21 objects, 1344 in all, so the cost of pausing and resuming the
// clock is spread over many builds.
constexpr int kTreesPerRound = 64;

/// An enemy-sized tree: a root and 20 children, each with a Mover and a reference.
std::string TreeJson() {
  std::string s = R"({"name": "Enemy", "id": "root", "tag": "Enemy", "children": [)";
  for (int i = 0; i < kChildren; ++i) {
    const std::string n = std::to_string(i);
    // Child 0 points at the root and each later child at the one before it: child 3 targets "b2".
    // BuildByHand makes the same chain through prev, and the two must stay alike for the
    // comparison to hold.
    const std::string target = i ? "b" + std::to_string(i - 1) : std::string("root");
    if (i) s += ",";
    s += R"({"name": "Bone)";
    s += n;
    s += R"(", "id": "b)";
    s += n;
    s += R"(", "position": [0, 1, 0], "tag": "Arm", "components": [{"type": "Mover",
         "speed": 2.5, "offset": [1, 2, 3], "active": true, "target": {"ref": ")";
    s += target;
    s += R"("}}]})";
  }
  return s + "]}";
}

struct Fixture {
  std::string root;
  std::unique_ptr<sk::ContentLibrary> lib;
  sk::TemplateRef tmpl;
  Fixture() {
    // The process id keeps simultaneous runs apart. Fixtures within one process share the
    // directory and write identical files to it.
    root =
        (fs::temp_directory_path() / ("skewer_bench_content_" + std::to_string(getpid()))).string();
    fs::create_directories(root + "/templates");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before LoadTemplate reads them.
    std::ofstream(root + "/project.json") << R"({"scenes": []})";
    std::ofstream(root + "/templates/enemy.json") << TreeJson();
    lib = std::make_unique<sk::ContentLibrary>(root);
    // Mover is registered before the template is loaded, because the template names that type and
    // its fields.
    lib->components()
        .Add<Mover>("Mover")
        .Field("speed", &Mover::speed)
        .Field("offset", &Mover::offset)
        .Field("active", &Mover::active)
        .Field("target", &Mover::target);
    std::string error;
    tmpl = lib->LoadTemplate("templates/enemy.json", error);
    if (!tmpl) sk::Log::Error(error);
  }
  ~Fixture() { fs::remove_all(root); }
};

sk::GameObject* BuildByHand(sk::World& world) {
  sk::GameObject* root = world.CreateGameObject("Enemy");
  root->tag = "Enemy";
  sk::Transform* prev = root->transform();
  for (int i = 0; i < kChildren; ++i) {
    sk::GameObject* go = world.CreateGameObject("Bone" + std::to_string(i), root->transform());
    go->tag = "Arm";
    go->transform()->SetLocalPosition(sk::Vector3(0, 1, 0));
    auto m = std::make_unique<Mover>();
    m->speed = 2.5f;
    m->offset = sk::Vector3(1, 2, 3);
    m->active = true;
    m->target = prev;
    go->AttachComponentQuiet(std::move(m));
    prev = go->transform();
  }
  // Called once, after all the children are attached and their targets set, rather than once per
  // child.
  world.WakeTree(root);
  return root;
}

template <class BuildFn>
void RunRounds(benchmark::State& state, BuildFn build) {
  sk::World world;
  std::vector<sk::GameObject*> built;
  for (auto _ : state) {
    for (int i = 0; i < kTreesPerRound; ++i) built.push_back(build(world));
    // Only the building is timed. The trees are destroyed and a frame is run with the clock
    // stopped, so they don't pile up from round to round. Clearing the vector keeps its capacity,
    // so later rounds don't reallocate it.
    state.PauseTiming();
    for (auto* go : built) world.Destroy(go);
    built.clear();
    world.Frame(1.0f / 60.0f);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTreesPerRound);
}

void BM_InstantiateTemplate(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count; the files are written and loaded only once, outside the timed loop.
  static Fixture f;
  RunRounds(state, [&](sk::World& w) { return w.Instantiate(*f.tmpl); });
}
BENCHMARK(BM_InstantiateTemplate);

void BM_BuildSameTreeByHand(benchmark::State& state) { RunRounds(state, BuildByHand); }
BENCHMARK(BM_BuildSameTreeByHand);

void BM_LoadAndValidateTemplate(benchmark::State& state) {
  // Needed here for its files on disk. Each iteration makes a new library, so no template loaded
  // earlier can be reused, and the time includes registering Mover.
  static Fixture f;
  for (auto _ : state) {
    sk::ContentLibrary lib(f.root);
    lib.components()
        .Add<Mover>("Mover")
        .Field("speed", &Mover::speed)
        .Field("offset", &Mover::offset)
        .Field("active", &Mover::active)
        .Field("target", &Mover::target);
    std::string error;
    benchmark::DoNotOptimize(lib.LoadTemplate("templates/enemy.json", error));
  }
}
BENCHMARK(BM_LoadAndValidateTemplate);

}  // namespace

BENCHMARK_MAIN();
