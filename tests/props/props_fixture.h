#pragma once
// A real world with physics for the props: chains built in code the way the
// level content builds them (kinematic links below a Chain, tag "Link", a
// mesh renderer), a broken-link template of two loose halves, and a plain
// weight hung by a hinge from a link.
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "support/code_template.h"

namespace sk {
class Chain;
class Link;
class Rigidbody;
}  // namespace sk

namespace propstest {

constexpr float kFrame = 1.0f / 60.0f;

sk::MaterialRef MakeMaterial(const char* name);

struct ChainHandle {
  sk::GameObject* root = nullptr;
  sk::Chain* chain = nullptr;
  std::vector<sk::Ref<sk::GameObject>> links;
  sk::Link* LinkAt(size_t i) const;
};

class PropsWorld {
 public:
  PropsWorld();
  /// A vertical chain of n links hanging down from top, 0.5 apart.
  ChainHandle AddChain(const sk::Vector3& top, int n);
  /// A 1 kg ball hinged below the link's centre.
  sk::Rigidbody* HangWeight(sk::GameObject* link);
  /// Instances of the broken-link template still in the world.
  int PieceCount() const;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  /// Runs frames until pred holds or seconds pass; the game time then, or -1.
  template <class Pred>
  double RunUntil(Pred pred, float seconds) {
    const double end = world.time().timeDouble() + seconds;
    while (world.time().timeDouble() < end) {
      world.Frame(kFrame);
      if (pred()) return world.time().timeDouble();
    }
    return -1.0;
  }

  sk::World world;
  sk::MaterialRef linkMaterial, lockedMaterial;
  std::shared_ptr<testsupport::CodeTemplate> brokenLink;
};

}  // namespace propstest
