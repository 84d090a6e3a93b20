#include "platform/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

#include "platform/camera/Screen.h"

// Leak-checked builds: the software GL driver keeps a few blocks for the life
// of the process (and after its own teardown); they are the driver's, not ours.
// The sanitizer runtime reads this hook by name; other builds never call it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libdbus-1.so\nleak:libEGL_mesa.so\nleak:libGLX_mesa."
         "so\n";
}

namespace sk {

namespace {
void SetContextAttributes(bool es) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
}
}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~Impl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

namespace {
// The leak checker runs after the GL driver has been unloaded, when its frames
// can no longer be named and the suppressions above cannot match them. Keeping
// the driver's libraries loaded to the end lets them match. Sanitizer builds only.
void KeepGlDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
  static bool done = false;
  if (done) return;
  done = true;
  for (const char* lib : {"libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libGLdispatch.so.0",
                          "libEGL.so.1", "libEGL_mesa.so.0", "libglapi.so.0",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                          "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
}
}  // namespace

std::unique_ptr<Window> Window::Create(const WindowSettings& s, std::string& error) {
  KeepGlDriverLoaded();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->impl_ = std::make_unique<Impl>();
  SetContextAttributes(false);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // With a software rasteriser the renderer draws straight into the window
  // (a copy costs it as much as shading a large surface), so it has depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= s.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->impl_->window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
  if (!w->impl_->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
  if (!w->impl_->context) {
    const std::string coreError = SDL_GetError();
    SetContextAttributes(true);
    w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
    w->gles_ = w->impl_->context != nullptr;
    if (!w->impl_->context) {
      error = "cannot create an OpenGL 3.3 core context (" + coreError +
              ") or an OpenGL ES 3.0 one (" + SDL_GetError() + ")";
      return nullptr;
    }
  }
  SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
  SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
  w->RefreshSize();
  return w;
}

Window::~Window() = default;

void Window::RefreshSize() {
  SDL_GL_GetDrawableSize(impl_->window, &pixelWidth_, &pixelHeight_);
  if (pixelWidth_ <= 0 || pixelHeight_ <= 0)
    SDL_GetWindowSize(impl_->window, &pixelWidth_, &pixelHeight_);
  Screen::SetSize(pixelWidth_, pixelHeight_);
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return h;
}

std::string Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

bool Window::PollEvents(const std::function<void(const void* sdlEvent)>& handler) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) shouldClose_ = true;
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) shouldClose_ = true;
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                      e.window.event == SDL_WINDOWEVENT_RESIZED)) {
      const int oldW = pixelWidth_, oldH = pixelHeight_;
      RefreshSize();
      if (onResize && (oldW != pixelWidth_ || oldH != pixelHeight_))
        onResize(width(), height(), pixelWidth_, pixelHeight_);
    }
    if (handler) handler(&e);
  }
  return !shouldClose_;
}

void Window::SwapBuffers() {
  SDL_GL_SwapWindow(impl_->window);
  ++swaps_;
}

void Window::Flush() { glFlush(); }

void Window::MakeCurrent() { SDL_GL_MakeCurrent(impl_->window, impl_->context); }

}  // namespace sk
