#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "aim/Arrow.h"
#include "aim/CrosshairMovement2.h"
#include "aim/CrosshairRaycast.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "level/GameManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/clients/Clients.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiEventSystem.h"
#include "progress/SaveData.h"
#include "progress/UIManager.h"

namespace sk {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// Aim points this close to the screen's edge are left alone: the crosshair
// would not go there.
constexpr float kEdgeMargin = 4.0f;
// A press on a panel button that brings no reload is repeated after this long.
constexpr double kPressRetry = 2.0;

bool OnScreen(const Vector3& p) {
  return p.z > 0.0f && p.x >= kEdgeMargin && p.y >= kEdgeMargin &&
         p.x < static_cast<float>(Screen::width()) - kEdgeMargin &&
         p.y < static_cast<float>(Screen::height()) - kEdgeMargin;
}

Vector3 RectCentre(const RectTransform& rect) {
  const Vector4 r = rect.ScreenRect(
      Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
  return Vector3(r.x + r.z * 0.5f, r.y + r.w * 0.5f, 0.0f);
}

}  // namespace

Autoplay::Autoplay(LevelEnded onLevelEnded) : onLevelEnded_(std::move(onLevelEnded)) {}

std::string Autoplay::ToJson(const LevelReport& r) {
  nlohmann::ordered_json j;
  j["level"] = r.level;
  j["template"] = r.templateIndex;
  j["templateName"] = r.templateName;
  j["result"] = r.won ? "won" : "lost";
  j["score"] = r.score;
  j["coins"] = r.coins;
  j["shots"] = r.shots;
  j["simSeconds"] = std::round(r.simSeconds * 100.0) / 100.0;
  return j.dump();
}

ScriptedInput* Autoplay::Pointer() const {
  const Input* input = world_->GetSystem<Input>();
  return input ? input->backend<ScriptedInput>() : nullptr;
}

void Autoplay::OnSceneUnload() {
  target_.Reset();
  aimed_.clear();
  explosive_.Reset();
}

void Autoplay::OnFrameBegin() {
  ScriptedInput* pointer = Pointer();
  if (!pointer) {
    if (phase_ != Phase::Pressed) Log::Warning("autoplay: the input is not scripted; not playing");
    phase_ = Phase::Pressed;  // said once
    return;
  }
  if (clickPending_) {
    pointer->Release();
    clickPending_ = false;
    return;
  }
  if (world_->sceneLoadCount() != sceneLoads_) BeginLevel();
  GameManager* gm = world_->FindObjectOfType<GameManager>();
  if (!gm) return;
  if (!levelDecided_ && (gm->IsWon() || gm->IsLost())) {
    levelDecided_ = true;
    report_.won = gm->IsWon();
    endTime_ = world_->time().timeDouble();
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
      if (!ArrowInFlight() || world_->time().timeDouble() - phaseStart_ > kArrowWait)
        phase_ = Phase::Ready;
      break;
    case Phase::LevelOver:
      EndLevel();
      break;
    case Phase::Pressed:
      if (world_->time().timeDouble() - phaseStart_ > kPressRetry) phase_ = Phase::LevelOver;
      break;
  }
}

void Autoplay::BeginLevel() {
  sceneLoads_ = world_->sceneLoadCount();
  report_ = LevelReport{};
  report_.level = SaveData::data.currentLevel;
  if (GameManager* gm = world_->FindObjectOfType<GameManager>(); gm && !gm->levels.empty()) {
    report_.templateIndex = report_.level % static_cast<int>(gm->levels.size());
    if (const ObjectTemplate* t = gm->levels[static_cast<size_t>(report_.templateIndex)].get())
      report_.templateName = t->name();
  }
  levelStart_ = world_->time().timeDouble();
  levelDecided_ = false;
  levelReported_ = false;
  phase_ = Phase::Ready;
  target_.Reset();
  aimed_.clear();
}

void Autoplay::Play() {
  const CrosshairMovement2* cm = world_->FindObjectOfType<CrosshairMovement2>();
  if (!cm || !cm->active || cm->isMoving || ArrowInFlight()) return;
  if (AutoplayExplosive::Applies(*world_)) {
    if (explosive_.Begin(*world_, *Pointer())) phase_ = Phase::Aiming;
    return;
  }
  if (PickHead()) StartShot();
}

void Autoplay::StartShot() {
  Bodypart* head = PickHead();
  Vector3 screen;
  if (!head || !Visible(head, screen)) return;
  target_ = head;
  aimed_.clear();
  pressPoint_ = Vector3(screen.x, screen.y, 0.0f);
  Pointer()->Press(pressPoint_);
  holdFrames_ = 0;
  phase_ = Phase::Aiming;
}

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
  const int needed = 1 + static_cast<int>(std::ceil((threshold + kHoldMargin) / kFrameSeconds));
  Bodypart* part = target_.Get();
  Vector3 screen;
  const bool usable = part && !part->taken && (part->locked || !part->willBeTaken);
  if (usable && Visible(part, screen)) {
    Pointer()->MoveTo(PointerFor(screen));
    if (++holdFrames_ < needed) return;
    aimed_.push_back(part);
  }
  Bodypart* next = static_cast<int>(aimed_.size()) < kMaxTargetsPerShot ? PickHead() : nullptr;
  if (next) {
    target_ = next;
    holdFrames_ = 0;
    return;
  }
  Release();
}

void Autoplay::Release() {
  Pointer()->Release();
  const bool fired = std::any_of(aimed_.begin(), aimed_.end(),
                                 [](const Ref<Bodypart>& b) { return b && b->locked; });
  if (fired) ++report_.shots;
  target_.Reset();
  aimed_.clear();
  phase_ = Phase::WaitArrow;
  phaseStart_ = world_->time().timeDouble();
}

Bodypart* Autoplay::PickHead() const {
  const Camera* cam = Camera::main(*world_);
  if (!cam) return nullptr;
  Bodypart* best = nullptr;
  float bestDepth = 0.0f;
  for (Enemy* e : world_->FindObjectsOfType<Enemy>()) {
    if (!e->active) continue;
    for (Bodypart* bp : e->gameObject()->GetComponentsInChildren<Bodypart>()) {
      if (!bp->CompareTag("Head") || bp->locked || bp->taken || bp->willBeTaken) continue;
      if (std::any_of(aimed_.begin(), aimed_.end(),
                      [bp](const Ref<Bodypart>& a) { return a == bp; }))
        continue;
      Vector3 screen;
      if (!Visible(bp, screen)) continue;
      if (!best || screen.z < bestDepth) {
        best = bp;
        bestDepth = screen.z;
      }
    }
  }
  return best;
}

bool Autoplay::Visible(Bodypart* part, Vector3& screen) const {
  const Camera* cam = Camera::main(*world_);
  const Collider* col = part->GetComponent<Collider>();
  if (!cam || !col || !col->isActiveAndEnabled()) return false;
  screen = cam->WorldToScreenPoint(col->transform()->TransformPoint(col->center));
  if (!OnScreen(screen)) return false;
  const Ray ray = cam->ScreenPointToRay(screen);
  RaycastHit hit;
  if (!PhysicsWorld::Of(*world_).Raycast(ray.origin, ray.direction, PhysicsWorld::kInfinity, hit,
                                         Layers::kDefaultRaycastMask))
    return false;
  return hit.collider && hit.collider->gameObject() == part->gameObject();
}

Vector3 Autoplay::PointerFor(const Vector3& screen) const {
  const CrosshairMovement2* cm = world_->FindObjectOfType<CrosshairMovement2>();
  const float ratio = cm && std::abs(cm->speedRatio) > 1e-3f ? cm->speedRatio : 1.0f;
  return Vector3(pressPoint_.x + (screen.x - pressPoint_.x) / ratio,
                 pressPoint_.y + (screen.y - pressPoint_.y) / ratio, 0.0f);
}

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
  return events->ButtonAt(centre.x, centre.y) == b ? b : nullptr;
}

void Autoplay::Click(const Vector3& at) {
  Pointer()->Press(at);
  clickPending_ = true;  // lifted in the next frame, as a tap is
  phaseStart_ = world_->time().timeDouble();
}

void Autoplay::EndLevel() {
  Vector3 centre;
  AdNetworkClient& ads = Clients::Of(*world_).ads;
  if (ads.cardShowing()) {
    if (GameObject* card = ads.card())
      if (PressableButton(card->GetComponentInChildren<Button>(), centre)) Click(centre);
    return;
  }
  const UIManager* ui = world_->FindObjectOfType<UIManager>();
  const CanvasGroup* panel = ui ? (report_.won ? ui->winPanel : ui->lostPanel).Get() : nullptr;
  if (!panel || panel->EffectiveAlpha() < 0.99f) return;
  Button* button = PressableButton(panel->gameObject()->GetComponentInChildren<Button>(), centre);
  if (!button) return;
  if (!levelReported_) {
    levelReported_ = true;  // a retried press does not report again
    report_.score = ui->Score();
    report_.coins = SaveData::data.coins;
    report_.simSeconds = endTime_ - levelStart_;
    ++reported_;
    if (onLevelEnded_) onLevelEnded_(report_);
  }
  Click(centre);
  phase_ = Phase::Pressed;
}

}  // namespace sk
