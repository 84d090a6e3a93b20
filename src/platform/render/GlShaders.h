#pragma once
// The renderer's shader programs, written once for OpenGL 3.3 core and
// OpenGL ES 3.0: sources carry no #version line; Versioned() adds it.

namespace sk::gl_shaders {

/// The source with the version line, the given #define lines and default
/// precisions for the dialect. The returned text lives until the next call.
const char* Versioned(const char* body, bool es, const char* defines = "");

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kRibbonVertex;
extern const char* const kRibbonFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kTextVertex;
extern const char* const kTextFragment;

}  // namespace sk::gl_shaders
