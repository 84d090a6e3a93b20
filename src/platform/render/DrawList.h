#pragma once
// One frame's worth of drawing, as plain data in draw order. The render
// system builds it from the scene; every backend walks the same list, so a
// headless run does all the work of a window run except the GL calls.
#include <cstdint>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderView.h"
#include "platform/ui/UiDraw.h"

namespace sk {

struct MeshDraw {
  PrimitiveMesh mesh;
  Matrix4 model{1.0f};
  /// Never null; lives at least as long as the frame.
  const Material* material = nullptr;
  /// Distance along the view axis, for sorting.
  float depth = 0.0f;
};

struct PointLightData {
  Vector3 position{0.0f};
  Vector3 color{0.0f};  ///< linear colour (squared) times intensity
  float range = 10.0f;
};

struct LightingData {
  static constexpr int kMaxPointLights = 8;
  bool hasSun = false;
  /// The direction the sunlight travels (the light's forward), unit length.
  Vector3 sunDirection{0.0f, -1.0f, 0.0f};
  Vector3 sunColor{0.0f};  ///< linear colour (squared) times intensity
  bool sunShadows = false;
  /// The nearest lights to the eye, at most kMaxPointLights.
  std::vector<PointLightData> points;
};

struct Billboard {
  Vector3 position;
  float size;  ///< diameter, world units
  Vector4 color;
};

/// The particles of one system: billboards [first, first + count).
struct BillboardBatch {
  uint32_t first = 0, count = 0;
  bool additive = false;
  float depth = 0.0f;
};

struct RibbonVertex {
  Vector3 position;
  Vector4 color;
};

/// A line renderer as a triangle strip: vertices [first, first + count).
struct RibbonDraw {
  uint32_t first = 0, count = 0;
};

/// Counts of what a backend drew in one frame, by kind.
struct RenderStats {
  int shadowCasters = 0;
  int opaqueMeshes = 0;
  int transparentMeshes = 0;
  int environment = 0;  ///< sky and ground
  int particleBatches = 0;
  int particles = 0;
  int ribbons = 0;
  int uiShapes = 0;
  int uiTexts = 0;
  /// Every item handed to the backend (particles count by batch).
  int drawItems() const {
    return shadowCasters + opaqueMeshes + transparentMeshes + environment + particleBatches +
           ribbons + uiShapes + uiTexts;
  }
  bool operator==(const RenderStats&) const = default;
};

struct FrameDrawList {
  bool hasView = false;
  RenderView view;
  Environment environment;
  LightingData lights;
  /// Light space to shadow-map clip space (valid when lights.sunShadows).
  Matrix4 shadowMatrix{1.0f};
  std::vector<MeshDraw> shadowCasters;
  std::vector<MeshDraw> opaque;       ///< nearest first
  std::vector<MeshDraw> transparent;  ///< farthest first
  std::vector<Billboard> billboards;
  std::vector<BillboardBatch> particleBatches;  ///< farthest first
  std::vector<RibbonVertex> ribbonVertices;
  std::vector<RibbonDraw> ribbons;
  UiDrawList ui;

  void Clear();
};

}  // namespace sk
