#pragma once
namespace sk {
class ComponentRegistry;
/// The developer tools: screenshots, test keys, small level-building helpers.
void RegisterDevtoolsComponents(ComponentRegistry& registry);
}  // namespace sk
