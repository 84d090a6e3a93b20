/*
 * Plays the game by itself through a scripted pointer and reports each finished level.
 * OnFrameBegin runs a small state machine once a frame: choose visible targets and press, drag
 * from one to the next until each has been held long enough, lift, wait for the arrow, and start
 * over. A decided level breaks this loop and leads to the end panel, whose button is pressed until
 * a new scene load is seen. The report gathers counts along the way and is handed over just before
 * that first press.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "aim/Arrow.h"
#include "aim/CrosshairMovement2.h"
#include "aim/CrosshairRaycast.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "level/GameManager.h"
#include "level/Platform.h"
#include "level/PlatformManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/clients/Clients.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiEventSystem.h"
#include "progress/SaveData.h"
#include "progress/UIManager.h"
#include "props/Interactable.h"

namespace sk {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// Aim points this close to the screen's edge are left alone: the crosshair
// would not go there.
constexpr float kEdgeMargin = 4.0f;
// A press on a panel button that brings no reload is repeated after this long.
constexpr double kPressRetry = 2.0;

// The z of a screen point is its depth, so the first test drops points behind the camera. On a
// screen 1080 wide, x may run from 4 to just under 1076.
bool OnScreen(const Vector3& p) {
  return p.z > 0.0f && p.x >= kEdgeMargin && p.y >= kEdgeMargin &&
         p.x < static_cast<float>(Screen::width()) - kEdgeMargin &&
         p.y < static_cast<float>(Screen::height()) - kEdgeMargin;
}

bool IsBodyPartTag(const std::string& tag) {
  return tag == "Head" || tag == "Arm" || tag == "Leg" || tag == "Chest";
}

bool IsPropTag(const std::string& tag) { return tag == "Link" || tag == "Barrel"; }

// The top of a bone's run of same-tag ancestors: the part a rest on the bone locks.
Bodypart* ChainRoot(Bodypart* bone) {
  // Must climb as CrosshairRaycast::GetParentBodypart does, or the part judged here would not be
  // the one the game locks.
  Transform* t = bone->transform();
  while (t->parent() && t->parent()->gameObject()->tag == t->gameObject()->tag) t = t->parent();
  Bodypart* root = t->gameObject()->GetComponent<Bodypart>();
  // The bone itself stands in when the top object has no Bodypart, so callers need no null test.
  return root ? root : bone;
}

// The same three flags make CrosshairRaycast refuse a part; aiming at one of those would waste the
// hold.
bool Lockable(const Bodypart* root) { return !root->locked && !root->taken && !root->willBeTaken; }

Interactable* PropOf(const Collider* col) {
  return col ? col->gameObject()->GetComponent<Interactable>() : nullptr;
}

Vector3 RectCentre(const RectTransform& rect) {
  const Vector4 r = rect.ScreenRect(
      Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
  // The rect comes as left, bottom, width, height: (100, 40, 200, 60) has its centre at (200, 70).
  return Vector3(r.x + r.z * 0.5f, r.y + r.w * 0.5f, 0.0f);
}

}  // namespace

// The seed fixes the sequence of random draws, but the standard distributions may turn the same
// sequence into different choices on another standard library.
Autoplay::Autoplay(LevelEnded onLevelEnded, uint32_t seed)
    : onLevelEnded_(std::move(onLevelEnded)), rng_(seed) {}

std::string Autoplay::ToJson(const LevelReport& r) {
  // The ordered form writes the keys in the order they are set below; the plain json type would
  // sort them.
  nlohmann::ordered_json j;
  j["level"] = r.level;
  j["template"] = r.templateIndex;
  j["templateName"] = r.templateName;
  j["result"] = r.won ? "won" : "lost";
  j["score"] = r.score;
  j["coins"] = r.coins;
  j["shots"] = r.shots;
  j["headsCut"] = r.headsCut;
  j["partsCut"] = r.partsCut;
  j["simSeconds"] = std::round(r.simSeconds * 100.0) / 100.0;
  // Sixteen hex digits and the terminator. The hash goes out as text because many JSON readers
  // keep numbers as doubles, which are exact for whole numbers only up to 2^53.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016" PRIx64, r.stateHash);
  j["stateHash"] = hash;
  return j.dump();
}

// Folds the positions of the rigid bodies into one number for comparing runs. Rotations and speeds
// do not enter, and the order in which the bodies are found does.
uint64_t Autoplay::StateHash(World& world) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  auto mix = [&h](int64_t v) {
    // Bytes are taken by shifting, lowest first, so the machine's byte order has no effect.
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  for (const Rigidbody* rb : world.FindObjectsOfType<Rigidbody>()) {
    const Vector3 p = rb->transform()->position();
    // Positions are rounded to thousandths of a unit, so 1.2344 is mixed in as 1234 and smaller
    // differences mostly vanish.
    for (int i = 0; i < 3; ++i) mix(std::llround(static_cast<double>(p[i]) * 1000.0));
  }
  return h;
}

// Null when the input has another backend. OnFrameBegin tests this first, which is why the steps
// it calls use the pointer without a test of their own.
ScriptedInput* Autoplay::Pointer() const {
  const Input* input = world_->GetSystem<Input>();
  return input ? input->backend<ScriptedInput>() : nullptr;
}

void Autoplay::OnSceneUnload() {
  targets_.clear();
  cut_.clear();
  explosive_.Reset();
}

// One step of play for each frame. The order of the tests matters: a pending click is lifted
// first, then a new scene is noticed, then the level's outcome, and only then does the phase act.
void Autoplay::OnFrameBegin() {
  ScriptedInput* pointer = Pointer();
  if (!pointer) {
    if (phase_ != Phase::Pressed) Log::Warning("autoplay: the input is not scripted; not playing");
    phase_ = Phase::Pressed;  // said once
    return;
  }
  if (clickPending_) {
    // The lift takes a frame of its own, so the interface sees the button go down and up in
    // different frames.
    pointer->Release();
    clickPending_ = false;
    return;
  }
  // A changed load count is the sign of a new level, whichever phase the last one ended in.
  if (world_->sceneLoadCount() != sceneLoads_) BeginLevel();
  GameManager* gm = world_->FindObjectOfType<GameManager>();
  if (!gm) return;
  // Time and hash are taken in the first frame that shows the outcome; bodies go on moving while
  // the panel comes up and would change both.
  if (!levelDecided_ && (gm->IsWon() || gm->IsLost())) {
    levelDecided_ = true;
    report_.won = gm->IsWon();
    endTime_ = world_->time().timeDouble();
    report_.stateHash = StateHash(*world_);
    // An aim cut short by the outcome is lifted without being counted as a shot.
    if (phase_ == Phase::Aiming) pointer->Release();
    explosive_.Reset();
    phase_ = Phase::LevelOver;
  }
  switch (phase_) {
    case Phase::Starting:
    case Phase::Ready:
      Play();
      break;
    case Phase::Aiming:
      Aim();
      break;
    case Phase::WaitArrow:
      CountCuts();
      // The time limit keeps an arrow that never ends its flight from stalling the run.
      if (!ArrowInFlight() || world_->time().timeDouble() - phaseStart_ > kArrowWait)
        phase_ = Phase::Ready;
      break;
    case Phase::LevelOver:
      // An arrow still flying after the decision may cut more parts, so counting goes on until the
      // report is made.
      CountCuts();
      EndLevel();
      break;
    case Phase::Pressed:
      // No scene load followed the press, so the panel is tried again; levelReported_ keeps that
      // from making a second report.
      if (world_->time().timeDouble() - phaseStart_ > kPressRetry) phase_ = Phase::LevelOver;
      break;
  }
}

void Autoplay::BeginLevel() {
  sceneLoads_ = world_->sceneLoadCount();
  report_ = LevelReport{};
  report_.level = SaveData::data.currentLevel;
  // An empty level list leaves the template fields at their defaults. Otherwise the index returned
  // is used on the list directly.
  if (GameManager* gm = world_->FindObjectOfType<GameManager>(); gm && !gm->levels.empty()) {
    report_.templateIndex =
        GameManager::TemplateIndexOf(report_.level, static_cast<int>(gm->levels.size()));
    if (const ObjectTemplate* t = gm->levels[static_cast<size_t>(report_.templateIndex)].get())
      report_.templateName = t->name();
  }
  levelStart_ = world_->time().timeDouble();
  levelDecided_ = false;
  levelReported_ = false;
  phase_ = Phase::Ready;
  targets_.clear();
  cut_.clear();
}

void Autoplay::Play() {
  const CrosshairMovement2* cm = world_->FindObjectOfType<CrosshairMovement2>();
  // Nothing is pressed while aiming is off, a drag is under way or an arrow flies. The phase stays
  // as it is, so the next frame asks again.
  if (!cm || !cm->active || cm->isMoving || ArrowInFlight()) return;
  if (AutoplayExplosive::Applies(*world_)) {
    if (explosive_.Begin(*world_, *Pointer())) phase_ = Phase::Aiming;
    return;
  }
  StartShot();
}

// Gives an index from 0 to count - 1. A count of one or less gives 0 without a draw, so callers
// must rule out empty lists themselves.
int Autoplay::Pick(int count) {
  return count <= 1 ? 0 : std::uniform_int_distribution<int>(0, count - 1)(rng_);
}

Autoplay::ShotKind Autoplay::DrawKind(bool propsSeen) {
  // Mostly heads, the shot that wins; the rest runs the other rules of a cut
  // and now and then lets an enemy through.
  struct Weighted {
    ShotKind kind;
    int weight;
  };
  // The weights add up to 108 with props in sight and to 96 without. A weight of zero can never be
  // chosen, since no roll is below it.
  const Weighted mix[] = {{ShotKind::Head, 44},
                          {ShotKind::Limb, 16},
                          {ShotKind::LegPair, 10},
                          {ShotKind::PartsOfOneEnemy, 9},
                          {ShotKind::PartsOfSeveralEnemies, 12},
                          {ShotKind::Prop, propsSeen ? 12 : 0},
                          {ShotKind::Miss, 5}};
  int total = 0;
  for (const Weighted& w : mix) total += w.weight;
  int roll = std::uniform_int_distribution<int>(0, total - 1)(rng_);
  for (const Weighted& w : mix) {
    // A roll of 50 is not below 44, becomes 6, and 6 is below 16, so it picks Limb.
    if (roll < w.weight) return w.kind;
    roll -= w.weight;
  }
  return ShotKind::Head;
}

// Returns an empty list only when neither a part nor a prop can be seen. The pointers in roots
// refer into parts, which therefore must not change while they are in use.
std::vector<Autoplay::Target> Autoplay::ChooseTargets() {
  const std::vector<Seen> parts = VisibleParts();
  const std::vector<Collider*> props = VisibleProps();
  if (parts.empty() && props.empty()) return {};
  std::vector<Target> out;
  auto add = [&out](const Seen& s) {
    Target t;
    // The bone that was seen is aimed at, not its root, because the root may be hidden behind
    // something.
    t.part = s.bone;
    out.push_back(t);
  };
  // One bone per lockable root, nearest first.
  std::vector<const Seen*> roots;
  // The parts come sorted by depth, so the first bone met for a root is also its nearest.
  for (const Seen& s : parts)
    if (std::none_of(roots.begin(), roots.end(), [&s](const Seen* r) { return r->root == s.root; }))
      roots.push_back(&s);
  auto firstWhere = [&roots](auto pred) -> const Seen* {
    for (const Seen* s : roots)
      if (pred(*s)) return s;
    return nullptr;
  };
  auto isHead = [](const Seen& s) { return s.root->CompareTag("Head"); };

  // An enemy close to the lost wall ends the level unless it dies now: this
  // shot takes heads, the closest enemy's first, before the mix has its say.
  if (std::vector<const Seen*> urgent = UrgentHeads(roots); !urgent.empty()) {
    ++report_.shotsByKind[static_cast<size_t>(ShotKind::Head)];
    for (const Seen* s : urgent) add(*s);
    if (out.size() > static_cast<size_t>(kMaxTargetsPerShot)) out.resize(kMaxTargetsPerShot);
    return out;
  }

  const ShotKind kind = DrawKind(!props.empty());
  // Counts the kind that was drawn, even if the fallback below ends up aiming at something else.
  ++report_.shotsByKind[static_cast<size_t>(kind)];
  switch (kind) {
    case ShotKind::Head:
      if (const Seen* s = firstWhere(isHead)) add(*s);
      break;
    case ShotKind::Limb: {
      // An arm, leg or chest of the nearest enemy that shows one.
      const Seen* first = firstWhere([&](const Seen& s) { return !isHead(s); });
      if (!first) break;
      std::vector<const Seen*> limbs;
      for (const Seen* s : roots)
        if (s->enemy == first->enemy && !isHead(*s)) limbs.push_back(s);
      // The list holds at least first itself, so the index is valid.
      add(*limbs[static_cast<size_t>(Pick(static_cast<int>(limbs.size())))]);
      break;
    }
    case ShotKind::LegPair:
      // An upper leg locks the free other leg along with it.
      if (const Seen* s = firstWhere(
              [](const Seen& p) { return p.root->gameObject()->name.rfind("UpperLeg", 0) == 0; }))
        add(*s);
      break;
    case ShotKind::PartsOfOneEnemy: {
      // The enemy keeps one lock at a time: later parts replace or are refused.
      for (const Seen* first : roots) {
        std::vector<const Seen*> own;
        for (const Seen* s : roots)
          if (s->enemy == first->enemy) own.push_back(s);
        // Enemies with a single free part are passed over until one with two or more is found; if
        // there is none, the fallback decides.
        if (own.size() < 2) continue;
        std::shuffle(own.begin(), own.end(), rng_);
        // Two or three parts, or both when the enemy shows just two. The shuffle makes both the
        // choice and the order random.
        const size_t n = std::min<size_t>(own.size(), 2 + static_cast<size_t>(Pick(2)));
        for (size_t i = 0; i < n; ++i) add(*own[i]);
        break;
      }
      break;
    }
    case ShotKind::PartsOfSeveralEnemies: {
      std::vector<GameObject*> enemies;
      for (const Seen* s : roots)
        if (std::find(enemies.begin(), enemies.end(), s->enemy) == enemies.end())
          enemies.push_back(s->enemy);
      if (enemies.size() < 2) break;
      // Two or three enemies, nearest first, with one part from each.
      const size_t n = std::min<size_t>(enemies.size(), 2 + static_cast<size_t>(Pick(2)));
      for (size_t i = 0; i < n; ++i) {
        std::vector<const Seen*> own;
        for (const Seen* s : roots)
          if (s->enemy == enemies[i]) own.push_back(s);
        const Seen* head = nullptr;
        for (const Seen* s : own)
          if (isHead(*s)) head = s;
        // A visible head gets half the draws and its share of the rest: with four parts showing,
        // 1/2 + 1/2 * 1/4 = 5/8.
        add(head && Pick(2) == 0 ? *head
                                 : *own[static_cast<size_t>(Pick(static_cast<int>(own.size())))]);
      }
      break;
    }
    case ShotKind::Prop: {
      Target t;
      t.prop = props[static_cast<size_t>(Pick(static_cast<int>(props.size())))];
      out.push_back(t);
      // About half of the prop shots go on to the nearest visible head, which exercises a list of
      // mixed targets.
      if (const Seen* s = firstWhere(isHead); s && Pick(2) == 0) add(*s);
      break;
    }
    case ShotKind::Miss: {
      // Beside the nearest part, where the ray meets nothing that locks.
      const Camera* cam = Camera::main(*world_);
      if (parts.empty() || !cam) break;
      Vector3 at;
      // Called for the screen point it fills in; the part was visible a moment ago, but its
      // position is needed here.
      if (!Visible(parts.front().bone->GetComponent<Collider>(), at)) break;
      const float side = Pick(2) == 0 ? -1.0f : 1.0f;
      // Shifts the point 90 to 160 pixels to one side: from x 500, a draw of 100 to the left aims
      // at 400. Leaving the screen or meeting a target there gives up the miss and falls through
      // to the fallback.
      at.x += side * std::uniform_real_distribution<float>(90.0f, 160.0f)(rng_);
      if (!OnScreen(at)) break;
      const Ray ray = cam->ScreenPointToRay(at);
      RaycastHit hit;
      if (PhysicsWorld::Of(*world_).Raycast(ray.origin, ray.direction, PhysicsWorld::kInfinity, hit,
                                            Layers::kDefaultRaycastMask) &&
          hit.collider &&
          (IsBodyPartTag(hit.collider->gameObject()->tag) ||
           IsPropTag(hit.collider->gameObject()->tag)))
        break;
      Target t;
      t.miss = true;
      t.missPoint = Vector3(at.x, at.y, 0.0f);
      out.push_back(t);
      break;
    }
  }
  // A kind with nothing to aim at now: the nearest part, else a prop.
  if (out.empty()) {
    if (!roots.empty()) {
      // The nearest head is preferred even when another part is closer.
      add(*(firstWhere(isHead) ? firstWhere(isHead) : roots.front()));
    } else {
      Target t;
      t.prop = props.front();
      out.push_back(t);
    }
  }
  // Cutting from the end keeps the targets chosen first.
  if (out.size() > static_cast<size_t>(kMaxTargetsPerShot)) out.resize(kMaxTargetsPerShot);
  return out;
}

std::vector<const Autoplay::Seen*> Autoplay::UrgentHeads(
    const std::vector<const Seen*>& roots) const {
  GameManager* gm = world_->FindObjectOfType<GameManager>();
  sk::PlatformManager* pm = gm ? gm->PlatformManager.Get() : nullptr;
  Platform* platform = pm ? pm->CurrentPlatform() : nullptr;
  const Transform* wall = platform ? platform->GetLostWall() : nullptr;
  if (!wall) return {};
  const Vector3 w = wall->position();
  auto distance = [&w](const GameObject* enemy) {
    const Vector3 p = enemy->transform()->position();
    // Measured on the ground plane, so a difference in height does not make an enemy seem farther
    // away.
    return std::hypot(p.x - w.x, p.z - w.z);
  };
  struct Candidate {
    const Seen* head;
    float distance;
  };
  std::vector<Candidate> heads;
  for (const Seen* s : roots)
    if (s->root->CompareTag("Head")) heads.push_back({s, distance(s->enemy)});
  // A stable sort keeps heads at equal distance in their depth order, so equal scenes give equal
  // choices.
  std::stable_sort(heads.begin(), heads.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  // Only the closest head decides whether the shot is urgent. Once it is, the next closest come
  // along even if they are beyond kUrgentDistance.
  if (heads.empty() || heads.front().distance > kUrgentDistance) return {};
  std::vector<const Seen*> out;
  for (const Candidate& c : heads)
    if (out.size() < static_cast<size_t>(kMaxTargetsPerShot)) out.push_back(c.head);
  return out;
}

void Autoplay::StartShot() {
  targets_ = ChooseTargets();
  Vector3 screen;
  // The first target must have a screen point before anything is pressed. Failing that, the phase
  // stays unchanged and a fresh choice is made next frame.
  if (targets_.empty() || !TargetScreen(targets_.front(), screen)) {
    targets_.clear();
    return;
  }
  current_ = 0;
  // Remembered for the whole drag, because every later pointer position is worked out from it.
  pressPoint_ = AutoplayExplosive::PressPoint(*world_, screen);
  Pointer()->Press(pressPoint_);
  holdFrames_ = 0;
  unseenFrames_ = 0;
  phase_ = Phase::Aiming;
}

// Runs once a frame while the button is down. An explosive aim is left to its own helper;
// otherwise the current target is followed until its frames are used up, and the last one leads to
// the release.
void Autoplay::Aim() {
  if (explosive_.aiming()) {
    const AutoplayExplosive::Step step = explosive_.Hold(*world_, *Pointer());
    if (step == AutoplayExplosive::Step::Holding) return;
    if (step == AutoplayExplosive::Step::Fired) ++report_.shots;
    phase_ = Phase::WaitArrow;
    phaseStart_ = world_->time().timeDouble();
    return;
  }
  const CrosshairRaycast* ray = world_->FindObjectOfType<CrosshairRaycast>();
  const float threshold = ray ? ray->lockedDurationThreshold : 0.1f;
  // The first drag frame only switches the ray cast on; the hold counts from there.
  const int hold = 1 + static_cast<int>(std::ceil((threshold + kHoldMargin) / kFrameSeconds));
  // A prop locks at the first physics step that touches it: two steps are safe.
  const int touch = 1 + static_cast<int>(std::ceil(2.5 * 0.02 / kFrameSeconds));
  const int lostSight = static_cast<int>(kLostSightWait / kFrameSeconds);
  // Loops so that targets which are gone or already locked are skipped within one frame, without
  // leaving the pointer idle.
  while (current_ < targets_.size()) {
    const Target& t = targets_[current_];
    Vector3 screen;
    const bool seen = TargetScreen(t, screen);
    if (seen) {
      unseenFrames_ = 0;
      // The pointer is placed anew each frame because the target may be walking.
      Pointer()->MoveTo(PointerFor(screen));
      // For a hold of 8 frames, the first seven return here and the eighth moves on.
      if (++holdFrames_ < (t.prop ? touch : hold)) return;
    } else if (t.part && !t.part->taken && ++unseenFrames_ <= lostSight) {
      // The frames already held stay counted. Past the limit, or once the part is taken, the
      // target is given up.
      return;  // hidden for a moment (another enemy walked in front): wait
    }
    ++current_;
    holdFrames_ = 0;
    unseenFrames_ = 0;
    if (seen) return;  // the crosshair moves on to the next target next frame
  }
  Release();
}

void Autoplay::Release() {
  Pointer()->Release();
  bool fired = false;
  // The locks are read now because the targets are forgotten below. A lift with nothing locked,
  // such as a deliberate miss, does not count as a shot.
  for (const Target& t : targets_) {
    if (Bodypart* part = t.part.Get()) fired = fired || ChainRoot(part)->locked;
    if (Interactable* prop = PropOf(t.prop.Get())) fired = fired || prop->IsLocked();
  }
  if (fired) ++report_.shots;
  targets_.clear();
  phase_ = Phase::WaitArrow;
  phaseStart_ = world_->time().timeDouble();
}

// Lists each visible bone of active enemies whose root can still be locked, nearest first. Several
// bones of one limb may appear; ChooseTargets reduces them to one for each root.
std::vector<Autoplay::Seen> Autoplay::VisibleParts() const {
  std::vector<Seen> out;
  for (Enemy* e : world_->FindObjectsOfType<Enemy>()) {
    if (!e->active) continue;
    for (Bodypart* bp : e->gameObject()->GetComponentsInChildren<Bodypart>()) {
      if (!IsBodyPartTag(bp->gameObject()->tag)) continue;
      Bodypart* root = ChainRoot(bp);
      if (!Lockable(root)) continue;
      Vector3 screen;
      // The bone's own collider is tested, so a limb whose upper bone is covered can still be
      // reached by a lower one.
      if (!Visible(bp->GetComponent<Collider>(), screen)) continue;
      out.push_back(Seen{bp, root, e->gameObject(), screen.z});
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Seen& a, const Seen& b) { return a.depth < b.depth; });
  return out;
}

// Props keep the order in which the world lists them; unlike the parts, they are not sorted by
// depth.
std::vector<Collider*> Autoplay::VisibleProps() const {
  std::vector<Collider*> out;
  for (Collider* col : world_->FindObjectsOfType<Collider>()) {
    if (!IsPropTag(col->gameObject()->tag)) continue;
    Interactable* prop = PropOf(col);
    Vector3 screen;
    if (prop && !prop->IsLocked() && Visible(col, screen)) out.push_back(col);
  }
  return out;
}

// Says whether a chosen target is still worth aiming at and where it is now. A destroyed object
// makes its Ref read null and ends in false.
bool Autoplay::TargetScreen(const Target& t, Vector3& screen) const {
  if (t.miss) {
    screen = t.missPoint;
    return true;
  }
  if (Bodypart* part = t.part.Get()) {
    const Bodypart* root = ChainRoot(part);
    // Locked already counts: a later part of the same shot may take the lock away.
    if (root->taken || (root->willBeTaken && !root->locked)) return false;
    return Visible(part->GetComponent<Collider>(), screen);
  }
  if (const Collider* col = t.prop.Get()) {
    Interactable* prop = PropOf(col);
    // A prop that has just locked turns false here, which lets Aim go on to the next target before
    // the touch frames are over.
    return prop && !prop->IsLocked() && Visible(col, screen);
  }
  return false;
}

bool Autoplay::Visible(const Collider* col, Vector3& screen) const {
  const Camera* cam = Camera::main(*world_);
  if (!cam || !col || !col->isActiveAndEnabled()) return false;
  // Written before the remaining tests, so the point means something only when the result is true.
  screen = cam->WorldToScreenPoint(col->transform()->TransformPoint(col->center));
  if (!OnScreen(screen)) return false;
  // The same kind of ray, range and layer mask as the game's aiming ray: what passes here is what
  // the crosshair would touch from that point.
  const Ray ray = cam->ScreenPointToRay(screen);
  RaycastHit hit;
  if (!PhysicsWorld::Of(*world_).Raycast(ray.origin, ray.direction, PhysicsWorld::kInfinity, hit,
                                         Layers::kDefaultRaycastMask))
    return false;
  // Objects are compared rather than colliders, so a hit on another collider of the same object
  // also counts.
  return hit.collider && hit.collider->gameObject() == col->gameObject();
}

void Autoplay::CountCuts() {
  for (Bodypart* bp : world_->FindObjectsOfType<Bodypart>()) {
    // The lower bones of a cut limb are skipped, so a leg of two bones adds one to partsCut, not
    // two.
    if (!bp->taken || ChainRoot(bp) != bp) continue;
    if (std::any_of(cut_.begin(), cut_.end(), [bp](const Ref<Bodypart>& c) { return c == bp; }))
      continue;
    // Cut parts stay taken and are found again every frame; this list is what keeps them from
    // being counted twice.
    cut_.push_back(bp);
    ++report_.partsCut;
    if (bp->gameObject()->CompareTag("Head")) ++report_.headsCut;
  }
}

Vector3 Autoplay::PointerFor(const Vector3& screen) const {
  return AutoplayExplosive::PointerFor(*world_, pressPoint_, screen);
}

// The waiting arrows of the row are found as well, so it is the flag that tells a flying one
// apart.
bool Autoplay::ArrowInFlight() const {
  for (const Arrow* a : world_->FindObjectsOfType<Arrow>())
    if (a->shooting) return true;
  return false;
}

Button* Autoplay::PressableButton(Button* b, Vector3& centre) const {
  const RectTransform* rect = b ? b->GetComponent<RectTransform>() : nullptr;
  const UiEventSystem* events = world_->GetSystem<UiEventSystem>();
  if (!rect || !events) return nullptr;
  centre = RectCentre(*rect);
  // Asks the interface which button lies at the centre. One that is covered by something else is
  // not returned, and a tap there would go elsewhere.
  return events->ButtonAt(centre.x, centre.y) == b ? b : nullptr;
}

void Autoplay::Click(const Vector3& at) {
  Pointer()->Press(at);
  clickPending_ = true;  // lifted in the next frame, as a tap is
  phaseStart_ = world_->time().timeDouble();
}

// Called each frame after the decision until the panel button has been pressed. It returns early
// while something is not ready, and the unchanged phase brings it back.
void Autoplay::EndLevel() {
  Vector3 centre;
  AdNetworkClient& ads = Clients::Of(*world_).ads;
  // An ad card is dealt with before the panel. Its button is clicked without leaving this phase,
  // and the panel waits until the card is gone.
  if (ads.cardShowing()) {
    if (GameObject* card = ads.card())
      if (PressableButton(card->GetComponentInChildren<Button>(), centre)) Click(centre);
    return;
  }
  const UIManager* ui = world_->FindObjectOfType<UIManager>();
  const CanvasGroup* panel = ui ? (report_.won ? ui->winPanel : ui->lostPanel).Get() : nullptr;
  // The panel fades in; pressing waits until it is practically opaque.
  if (!panel || panel->EffectiveAlpha() < 0.99f) return;
  Button* button = PressableButton(panel->gameObject()->GetComponentInChildren<Button>(), centre);
  if (!button) return;
  if (!levelReported_) {
    levelReported_ = true;  // a retried press does not report again
    // A won level reports what it paid: a part cut after the win still scores.
    report_.score = report_.won && ui->Reward() >= 0 ? ui->Reward() : ui->Score();
    report_.coins = SaveData::data.coins;
    // Runs to the moment of the decision, so a level begun at 12.0 s and decided at 47.5 s reports
    // 35.5 s however long the panel takes.
    report_.simSeconds = endTime_ - levelStart_;
    ++reported_;
    // Reported before the click, because the reload it brings makes BeginLevel reset the report.
    if (onLevelEnded_) onLevelEnded_(report_);
  }
  Click(centre);
  // Set after Click, which has just restarted the clock that the retry is measured from.
  phase_ = Phase::Pressed;
}

}  // namespace sk
