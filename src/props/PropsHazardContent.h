#pragma once
namespace sk {
class ComponentRegistry;
/// Chains and links, falling pieces and blinkers.
void RegisterHazardComponents(ComponentRegistry& registry);
}  // namespace sk
