#pragma once
// The coin shower: coin images burst out from below their resting place, fly
// back to it, shrink, and each adds a random amount to a counter label as it
// lands. Works on its own label only.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Routine.h"

namespace sk {

class ComponentRegistry;
class RectTransform;
class Text;

class CoinsUI : public Component {
 public:
  /// One coin: a screen-layer image with a RectTransform; its anchored
  /// position is where the coin comes to rest.
  TemplateRef coinPrefab;
  /// Coins per shower; below 1 a shower does nothing.
  int coinsNumber = 100;
  /// The counter the coins add to; its text must be a decimal integer.
  Ref<Text> coinsText;
  /// Content: start one shower startDelay seconds after the component starts
  /// (a panel that holds it starts it by being shown) and no full-screen ad
  /// covers the screen.
  bool playOnStart = false;
  float startDelay = 0.0f;

  void Start() override;
  /// Starts one shower of coinsNumber coins (all created in this call).
  void InstantiateCoins();
  /// Adds value to the number shown by coinsText. A text that is not a
  /// decimal integer is left as it is, with a warning.
  void IncrementText(int value);

 private:
  Routine DelayedShower();
  Ref<RectTransform> coinsTextRT;
};

}  // namespace sk
