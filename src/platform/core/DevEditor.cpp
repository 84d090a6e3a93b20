/*
 * Keeps one callback for the whole process that both marks the editor as open and supplies the
 * view size. A Scope sets it and clears it on ending.
 */
#include "platform/core/DevEditor.h"

#include <utility>

namespace sk {

namespace {
DevEditor::ViewSize& Provider() {
  static DevEditor::ViewSize provider;
  return provider;
}
}  // namespace

DevEditor::Scope::Scope(ViewSize viewSize) { Provider() = std::move(viewSize); }
DevEditor::Scope::~Scope() { Provider() = nullptr; }

bool DevEditor::IsOpen() { return static_cast<bool>(Provider()); }

std::optional<Vector2> DevEditor::MainGameViewSize() {
  if (!Provider()) return std::nullopt;
  return Provider()();
}

}  // namespace sk
