#pragma once
// The level-progress strip: levels come in groups of five, four ordinary
// ones and a boss level; the strip shows where the current level sits in
// its group.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Ui.h"

namespace sk {

class ComponentRegistry;

class ProgressBar : public Component {
 public:
  /// Slots in a group: 0..3 ordinary levels, 4 the boss level.
  static constexpr int kSlots = 5;
  static constexpr int kNumberLabels = 4;

  /// Shows the level (0-based) in its group: fill, labels, slot colours and
  /// the little animations; a boss level swaps the numbers for the boss label.
  void SetCurrentLevel(int currentLevel);

 private:
  friend void RegisterHudComponents(ComponentRegistry& registry);
  Image* SlotImage(int i) const;

  Color levelCompleteColor{0.3f, 0.8f, 0.4f, 1.0f};
  Color currentLevelColor{1.0f, 0.8f, 0.2f, 1.0f};
  Color futureLevelColor{0.5f, 0.5f, 0.5f, 1.0f};
  Color bossLevelColor{0.6f, 0.2f, 0.2f, 1.0f};
  Color currentBossLevelColor{1.0f, 0.25f, 0.2f, 1.0f};
  /// Filled in quarters.
  Ref<Image> fillImage;
  std::vector<Ref<Image>> levelSlots;
  std::vector<Ref<Text>> levelNumbers;
  Ref<Text> bossLevelText;
};

}  // namespace sk
