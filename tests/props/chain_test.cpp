// Chains and links in a real physics world: locking, the break walk, the
// pieces, the partner chain and what hangs from a link.
#include "props/Chain.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "props/Link.h"
#include "props/props_fixture.h"

using namespace sk;
using namespace propstest;

namespace {

// Counts an object as gone from the moment its destruction is requested, even while the Ref still
// resolves.
bool Alive(const Ref<GameObject>& go) { return go && !go->destroyRequested(); }

// What the crosshair does with a link under it, then what the arrow does
// when it leaves a locked one.
void LockLikeTheCrosshair(Link* link) {
  if (!link->IsLocked()) link->Lock();
}
// An unlocked link is passed over, so only the link that holds the lock can start a break.
void PassLikeTheArrow(Link* link) {
  if (link->IsLocked()) link->Interact();
}

TEST(Chain, ASecondLinkOfALockedChainChangesNothing) {
  PropsWorld w;
  ChainHandle c = w.AddChain(Vector3(0, 5, 0), 4);
  w.Frames(1);
  LockLikeTheCrosshair(c.LinkAt(1));
  // This link is not locked itself, so Lock() is really called and has to be refused because the
  // chain already has a target.
  LockLikeTheCrosshair(c.LinkAt(2));
  EXPECT_TRUE(c.chain->IsLocked());
  EXPECT_TRUE(c.LinkAt(1)->IsLocked());
  EXPECT_FALSE(c.LinkAt(2)->IsLocked());
  EXPECT_EQ(c.chain->targeted(), c.links[1].Get());
  auto slots = [&](size_t i) { return c.links[i]->GetComponent<MeshRenderer>()->GetMaterials(); };
  EXPECT_EQ(slots(1)[0], w.lockedMaterial);
  EXPECT_EQ(slots(1)[1], w.linkMaterial) << "only slot 0 shows the lock";
  EXPECT_EQ(slots(2)[0], w.linkMaterial);
  // The arrow passing the unlocked second link sets nothing off.
  PassLikeTheArrow(c.LinkAt(2));
  EXPECT_FALSE(c.chain->break_);
}

struct BreakCase {
  int target;
  int links;
};

class ChainBreak : public ::testing::TestWithParam<BreakCase> {};

// Target 2 of 4 keeps links 0 and 1, removes links 2 and 3 and leaves 4 - 2 = 2 pieces; target 0
// leaves four pieces and no link.
TEST_P(ChainBreak, ReplacesTheTargetedLinkAndEveryLaterChild) {
  const BreakCase bc = GetParam();
  PropsWorld w;
  ChainHandle c = w.AddChain(Vector3(0, 5, 0), bc.links);
  w.Frames(1);
  Link* target = c.LinkAt(static_cast<size_t>(bc.target));
  LockLikeTheCrosshair(target);
  PassLikeTheArrow(target);
  // The replaced links are gone by the end of the frame the pieces appear in.
  ASSERT_GT(w.RunUntil([&] { return w.PieceCount() > 0; }, 1.0f), 0.0);
  for (int i = 0; i < bc.links; ++i)
    EXPECT_EQ(Alive(c.links[static_cast<size_t>(i)]), i < bc.target) << "link " << i;
  EXPECT_EQ(w.PieceCount(), bc.links - bc.target);
  // The explosion force flings the halves.
  w.Frames(2);
  // Pieces are roots of the world, as the chain object is, so they are picked out by name. Their
  // children 0 and 1 are the two halves of the template.
  for (Transform* root : w.world.roots()) {
    if (root->gameObject()->name != "BrokenLink (Clone)") continue;
    for (int half = 0; half < 2; ++half)
      EXPECT_GT(
          glm::length(root->GetChild(half)->gameObject()->GetComponent<Rigidbody>()->velocity()),
          1.0f);
  }
  // Two seconds outlast the longest break delay but not the ten seconds the pieces live, so a
  // second break would show in the count.
  w.Frames(120);
  EXPECT_EQ(w.PieceCount(), bc.links - bc.target) << "a chain breaks once";
}

INSTANTIATE_TEST_SUITE_P(Targets, ChainBreak,
                         ::testing::Values(BreakCase{0, 4}, BreakCase{2, 4}, BreakCase{3, 4}),
                         [](const auto& info) {
                           // The name for target 3 fits only while each case has four links.
                           return info.param.target == 0   ? std::string("FirstChild")
                                  : info.param.target == 3 ? std::string("LastChild")
                                                           : std::string("MiddleChild");
                         });

TEST(Chain, ABreakWithoutATargetedLinkReplacesNothingAndTellsNoPartner) {
  PropsWorld w;
  ChainHandle a = w.AddChain(Vector3(0, 5, 0), 3);
  ChainHandle b = w.AddChain(Vector3(2, 5, 0), 3);
  a.chain->otherChain = b.chain;
  w.Frames(1);
  // Calling the chain directly skips the lock, so the break starts with no targeted link.
  a.chain->Interact();
  // 2.5 s cover a delay of at most 0.25 s, the second before a partner is told and that partner's
  // own delay.
  w.Frames(150);
  EXPECT_EQ(w.PieceCount(), 0);
  for (auto& l : a.links) EXPECT_TRUE(Alive(l));
  EXPECT_FALSE(b.chain->break_);
}

TEST(Chain, EqualBoundsMakeTheDelayExactlyThatValue) {
  PropsWorld w;
  ChainHandle c = w.AddChain(Vector3(0, 5, 0), 3);
  // Set before the first frame, so the roll read below already uses these bounds.
  c.chain->minTime = c.chain->maxTime = 0.4f;
  w.Frames(1);
  EXPECT_EQ(c.chain->currentRandomTime(), 0.4f);
  LockLikeTheCrosshair(c.LinkAt(1));
  PassLikeTheArrow(c.LinkAt(1));
  const double asked = w.world.time().timeDouble();
  const double broke = w.RunUntil([&] { return w.PieceCount() > 0; }, 2.0f);
  ASSERT_GT(broke, 0.0);
  // The routine starts in the next frame and wakes 0.4 s after it.
  EXPECT_NEAR(broke - asked, 0.4 + kFrame, 1e-6);
}

TEST(Chain, TheDelayIsRolledEveryFrameBetweenItsBounds) {
  PropsWorld w;
  ChainHandle c = w.AddChain(Vector3(0, 5, 0), 2);
  // Both start on the far side of the range 0.05 to 0.25, so the first sample replaces both.
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 200; ++i) {
    w.Frames(1);
    lo = std::min(lo, c.chain->currentRandomTime());
    hi = std::max(hi, c.chain->currentRandomTime());
  }
  EXPECT_GE(lo, 0.05f);
  EXPECT_LE(hi, 0.25f);
  // A value rolled once and kept would give a spread of 0.
  EXPECT_GT(hi - lo, 0.1f) << "a fresh value each frame";
}

TEST(Chain, PiecesAreGoneTenSecondsAfterTheBreak) {
  PropsWorld w;
  ChainHandle c = w.AddChain(Vector3(0, 5, 0), 3);
  w.Frames(1);
  LockLikeTheCrosshair(c.LinkAt(0));
  PassLikeTheArrow(c.LinkAt(0));
  const double broke = w.RunUntil([&] { return w.PieceCount() > 0; }, 1.0f);
  ASSERT_GT(broke, 0.0);
  const double gone = w.RunUntil([&] { return w.PieceCount() == 0; }, 11.0f);
  ASSERT_GT(gone, 0.0);
  // RunUntil sees changes only at the end of a frame, hence the slack of two frames.
  EXPECT_NEAR(gone - broke, 10.0, 2.0 * kFrame);
}

// A pair: a's partner is b and b's is a.
struct PairCase {
  // Becomes part of the test's name, so it may hold only letters and digits.
  const char* name;
  bool lockB;
  bool shootB;
  bool bInactive;
  // Zero means that b is told but has no targeted link to replace.
  int piecesOfB;  // -1: b is never told
};

class ChainPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(ChainPair, BreaksAsItsPartnerTellsIt) {
  const PairCase pc = GetParam();
  PropsWorld w;
  ChainHandle a = w.AddChain(Vector3(0, 5, 0), 4);
  ChainHandle b = w.AddChain(Vector3(3, 5, 0), 4);
  a.chain->otherChain = b.chain;
  b.chain->otherChain = a.chain;
  w.Frames(1);
  LockLikeTheCrosshair(a.LinkAt(1));                // 3 pieces
  if (pc.lockB) LockLikeTheCrosshair(b.LinkAt(2));  // 2 pieces
  // Done after the lock, so b does have a targeted link and stays whole only because it is
  // inactive.
  if (pc.bInactive) b.root->SetActive(false);
  PassLikeTheArrow(a.LinkAt(1));
  if (pc.shootB) PassLikeTheArrow(b.LinkAt(2));

  const double aBroke = w.RunUntil([&] { return !Alive(a.links[1]); }, 1.0f);
  ASSERT_GT(aBroke, 0.0);
  // b may already have broken while a was awaited. RunUntil runs one frame before its first test,
  // so it returns a positive time in that case too.
  if (pc.shootB) {
    // Each after its own delay; the messages a second later change nothing.
    EXPECT_GT(w.RunUntil([&] { return !Alive(b.links[2]); }, 1.0f), 0.0);
    w.Frames(180);
    EXPECT_EQ(w.PieceCount(), 3 + 2);
    EXPECT_TRUE(Alive(a.links[0]));
    EXPECT_TRUE(Alive(b.links[1]));
    return;
  }
  // RunUntil gives -1 if b is not told within two seconds, which is the result the inactive case
  // expects.
  const double told = w.RunUntil([&] { return b.chain->break_; }, 2.0f);
  if (pc.piecesOfB < 0) {
    EXPECT_LT(told, 0.0) << "an inactive partner is not told";
    EXPECT_EQ(w.PieceCount(), 3);
    return;
  }
  ASSERT_GT(told, 0.0);
  EXPECT_NEAR(told - aBroke, 1.0, 2.0 * kFrame);
  if (pc.piecesOfB > 0) {
    const double bBroke = w.RunUntil([&] { return !Alive(b.links[2]); }, 1.0f);
    ASSERT_GT(bBroke, 0.0);
    // The gap is the one second before the message plus b's own delay: from 1.05 s to 1.25 s, with
    // two frames of slack at the top.
    EXPECT_GE(bBroke - aBroke, 1.0 + 0.05 - 1e-6);
    EXPECT_LE(bBroke - aBroke, 1.0 + 0.25 + 2.0 * kFrame);
  }
  w.Frames(180);
  EXPECT_EQ(w.PieceCount(), 3 + pc.piecesOfB);
  EXPECT_TRUE(Alive(b.links[1]));
  // When b had nothing targeted, its break_ flag was set and link 2 still stays.
  EXPECT_EQ(Alive(b.links[2]), pc.piecesOfB == 0);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ChainPair,
                         ::testing::Values(PairCase{"BothLockedAndShot", true, true, false, 2},
                                           PairCase{"BothLockedOnlyOneShot", true, false, false, 2},
                                           PairCase{"OnlyOneLockedAndShot", false, false, false, 0},
                                           PairCase{"InactivePartner", true, false, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The physics side of a dropped bomb: destroying the link removes the hinge
// the weight hangs by, and the weight falls.
TEST(Chain, AWeightHungFromAReplacedLinkDrops) {
  PropsWorld w;
  ChainHandle intact = w.AddChain(Vector3(-3, 6, 0), 3);
  ChainHandle broken = w.AddChain(Vector3(3, 6, 0), 3);
  Rigidbody* still = w.HangWeight(intact.links[2].Get());
  Rigidbody* dropped = w.HangWeight(broken.links[2].Get());
  // Held as a Ref because the joint may be destroyed during the test; the later check accepts an
  // empty Ref as well as a disconnected hinge.
  Ref<HingeJoint> hinge = dropped->GetComponent<HingeJoint>();
  w.Frames(60);
  const float hangY = dropped->position().y;
  EXPECT_NEAR(still->position().y, hangY, 0.05f) << "both hang at first";
  EXPECT_TRUE(hinge->isConnected());
  // Link 2 is the last of three, so it alone is replaced and the links above it can be checked for
  // survival.
  LockLikeTheCrosshair(broken.LinkAt(2));
  PassLikeTheArrow(broken.LinkAt(2));
  ASSERT_GT(w.RunUntil([&] { return !Alive(broken.links[2]); }, 1.0f), 0.0);
  w.Frames(1);
  EXPECT_FALSE(hinge && hinge->isConnected()) << "the joint went with its connected body";
  w.Frames(60);
  // The hinge holds the weight within 0.4 of its anchor, so a drop of more than 2 cannot be a
  // swing.
  EXPECT_LT(dropped->position().y, hangY - 2.0f);
  EXPECT_NEAR(still->position().y, hangY, 0.05f);
  EXPECT_TRUE(Alive(broken.links[1])) << "links above the targeted one stay";
}

}  // namespace
