// Writes the documentation screenshots of the window build with a scripted
// player: the start of level 1, three heads locked, the arrow in flight, the
// heads pinned to the wall, the win panel with its coin shower, the lost
// panel. Frames are exactly 1/60 s and the seed fixed, so a run repeats.
//
//   shots WIDTHxHEIGHT OUTDIR     writes OUTDIR/<W>x<H>_<moment>.png
// Runs with SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "aim/CrosshairMovement2.h"
#include "aim/ImpaleArrow.h"
#include "app/ContentSetup.h"
#include "app/GameScenes.h"
#include "app/GameSetup.h"
#include "enemies/Bodypart.h"
#include "enemies/Enemy.h"
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/clients/Clients.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/files/DataFolder.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Collider.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/Ui.h"
#include "progress/UIManager.h"

namespace fs = std::filesystem;
using namespace sk;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

int Die(const std::string& why) {
  std::fprintf(stderr, "shots: %s\n", why.c_str());
  return 1;
}

Transform* FindBone(Transform* t, const std::string& name) {
  if (t->gameObject()->name == name) return t;
  for (int i = 0; i < t->childCount(); ++i)
    if (Transform* found = FindBone(t->GetChild(i), name)) return found;
  return nullptr;
}

struct Shooter {
  World& world;
  ScriptedInput& input;
  std::string prefix;
  int written = 0;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  bool Until(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      if (done()) return true;
      world.Frame(kFrame);
    }
    return done();
  }
  void Shot(const std::string& moment) {
    const std::string path = prefix + moment + ".png";
    if (CaptureScreenshot(world, path)) {
      std::printf("%s\n", path.c_str());
      ++written;
    }
  }
  // The pointer position that puts the crosshair on a screen point, for a
  // drag that started at press (the crosshair moves speedRatio times the pointer).
  static Vector3 PointerFor(const Vector3& press, const Vector3& crosshair, float ratio) {
    return press + (crosshair - press) / ratio;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Die("usage: shots WIDTHxHEIGHT OUTDIR");
  int width = 0, height = 0;
  if (std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width < 64 || height < 64)
    return Die("the size must read WIDTHxHEIGHT");
  const std::string out = argv[2];
  fs::create_directories(out);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const fs::path data = fs::temp_directory_path() / ("skewer-shots-" + std::to_string(getpid()));
  fs::remove_all(data);
  DataFolder::SetPath(data.string());
  if (!DataFolder::Prepare()) return Die(DataFolder::error());

  std::string error;
  WindowSettings settings;
  settings.width = width;
  settings.height = height;
  settings.hidden = true;
  settings.vsync = false;
  auto window = Window::Create(settings, error);
  if (!window) return Die("no window: " + error);
  GlRendererSettings gls;
  gls.esShaders = window->gles();
  auto gl = GlRenderer::Create(gls, error);
  if (!gl) return Die("no GL: " + error);

  ContentLibrary library(ContentLibrary::FindRoot());
  RegisterAllContent(library);
  if (!library.LoadProject(error)) return Die(error);
  TemplateRef level = library.LoadTemplate("templates/levels/level_1.json", error);
  if (!level) return Die(error);

  World world;
  Options options;
  options.headless = true;  // the scripted pointer; the GL renderer still draws
  options.seed = 7;
  BuildWorld(world, options, DataFolder::path(), std::move(gl));
  auto* input = world.GetSystem<Input>()->backend<ScriptedInput>();
  if (!input) return Die("no scripted input");
  Screen::SetSize(window->pixelWidth(), window->pixelHeight());
  InstallGameScenes(world, library, level);
  world.LoadSceneNow(0);

  Shooter s{world, *input, out + "/" + std::to_string(width) + "x" + std::to_string(height) + "_"};
  s.Frames(90);  // the cover fades out, the enemies start walking
  s.Shot("start");

  // Three heads, nearest first, each rested on until it locks.
  Camera* cam = Camera::main(world);
  std::vector<Transform*> heads;
  for (Enemy* e : world.FindObjectsOfType<Enemy>())
    if (Transform* h = FindBone(e->transform()->GetChild(1), "Head")) heads.push_back(h);
  if (!cam || heads.size() < 3) return Die("level 1 has no camera or fewer than three enemies");
  std::sort(heads.begin(), heads.end(),
            [](Transform* a, Transform* b) { return a->position().x < b->position().x; });
  auto* cm = world.FindObjectOfType<CrosshairMovement2>();
  if (!cm) return Die("no crosshair");
  s.Until([cm] { return cm->active; }, 5.0f);
  const float ratio = cm->speedRatio;
  // The point the ray must hit: the middle of the head's collider.
  const auto aimAt = [cam](Transform* head) {
    const Collider* col = head->gameObject()->GetComponent<Collider>();
    return cam->WorldToScreenPoint(col ? col->transform()->TransformPoint(col->center)
                                       : head->position());
  };
  const Vector3 press = aimAt(heads[0]);
  input->Press(Vector3(press.x, press.y, 0));
  s.Frames(1);
  Vector3 from = press;
  for (Transform* head : {heads[0], heads[1], heads[2]}) {
    for (int i = 1; i <= 8; ++i) {
      const Vector3 to = aimAt(head);
      const Vector3 at = from + (Vector3(to.x, to.y, 0) - from) * (static_cast<float>(i) / 8.0f);
      input->MoveTo(Shooter::PointerFor(press, Vector3(at.x, at.y, 0), ratio));
      s.Frames(1);
    }
    auto* part = head->gameObject()->GetComponent<Bodypart>();
    for (int i = 0; i < 36 && part && !part->locked; ++i) {
      const Vector3 to = aimAt(head);
      input->MoveTo(Shooter::PointerFor(press, Vector3(to.x, to.y, 0), ratio));
      s.Frames(1);
    }
    const Vector3 to = aimAt(head);
    from = Vector3(to.x, to.y, 0);
    s.Frames(3);
  }
  s.Shot("three_locked");
  input->Release();
  Ref<ImpaleArrow> flying;
  s.Until(
      [&] {
        for (ImpaleArrow* a : world.FindObjectsOfType<ImpaleArrow>())
          if (a->shooting) flying = Ref<ImpaleArrow>(a);
        return static_cast<bool>(flying);
      },
      1.0f);
  if (!flying) return Die("the release fired no arrow");
  s.Frames(10);
  s.Shot("arrow_in_flight");
  s.Until([&] { return !flying || !flying->shooting; }, 4.0f);
  s.Frames(8);  // the parts hang; the win's confetti has not reached the wall yet
  s.Shot("pinned_to_wall");

  // The win: the panel, the interstitial closed as a player would, the shower.
  UIManager* ui = world.FindObjectOfType<UIManager>();
  Clients& clients = Clients::Of(world);
  s.Until([&] { return ui && ui->winPanel->gameObject()->activeSelf(); }, 6.0f);
  s.Frames(20);
  if (clients.ads.cardShowing()) clients.ads.Close();
  s.Frames(62);  // coins still flying, the first ones counted
  s.Shot("win_coin_shower");

  // A fresh level 1 left alone until an enemy reaches the lost wall.
  world.LoadScene(0);
  s.Frames(2);
  ui = world.FindObjectOfType<UIManager>();
  s.Until([&] { return ui && ui->lostPanel->gameObject()->activeSelf(); }, 40.0f);
  s.Frames(45);
  s.Shot("lost");
  fs::remove_all(data);
  return s.written == 6 ? 0 : Die("not every moment was captured");
}
