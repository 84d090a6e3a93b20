// Reads and scales PNG files for the window tests and the README picture.
// Coordinates are screen pixels as the game uses them: origin at the
// bottom-left corner, y up; rectangles include both corners.
//
//   png_tool size FILE                         prints "W H"
//   png_tool pixel FILE X Y                    prints "R G B A"
//   png_tool count FILE X0 Y0 X1 Y1 R G B TOL  pixels within TOL of R G B (each channel)
//   png_tool diff A B X0 Y0 X1 Y1 TOL          pixels that differ by more than TOL
//   png_tool scale IN OUT W H                  writes IN resized to W x H
// Exit status 0 with the answer on stdout, 2 with a one-line error on stderr.
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // rows from the top
  const unsigned char* At(int x, int y) const {
    return &rgba[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                  static_cast<size_t>(x)) *
                 4];
  }
};

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "png_tool: %s\n", what.c_str());
  std::exit(2);
}

Image Load(const char* path) {
  Image img;
  int channels = 0;
  unsigned char* data = stbi_load(path, &img.width, &img.height, &channels, 4);
  if (!data) Die(std::string("cannot read ") + path + ": " + stbi_failure_reason());
  img.rgba.assign(data, data + static_cast<size_t>(img.width) * img.height * 4);
  stbi_image_free(data);
  return img;
}

int Int(const char* text) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end) Die(std::string("not a whole number: '") + text + "'");
  return static_cast<int>(v);
}

struct Rect {
  int x0, y0, x1, y1;
};

Rect ClampedRect(const Image& img, char** args) {
  Rect r{Int(args[0]), Int(args[1]), Int(args[2]), Int(args[3])};
  if (r.x0 > r.x1) std::swap(r.x0, r.x1);
  if (r.y0 > r.y1) std::swap(r.y0, r.y1);
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, img.width - 1);
  r.y1 = std::min(r.y1, img.height - 1);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "size" && argc == 3) {
    const Image img = Load(argv[2]);
    std::printf("%d %d\n", img.width, img.height);
  } else if (cmd == "pixel" && argc == 5) {
    const Image img = Load(argv[2]);
    const int x = Int(argv[3]), y = Int(argv[4]);
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) Die("pixel outside the image");
    const unsigned char* p = img.At(x, y);
    std::printf("%d %d %d %d\n", p[0], p[1], p[2], p[3]);
  } else if (cmd == "count" && argc == 11) {
    const Image img = Load(argv[2]);
    const Rect r = ClampedRect(img, argv + 3);
    const int want[3] = {Int(argv[7]), Int(argv[8]), Int(argv[9])};
    const int tol = Int(argv[10]);
    long n = 0;
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) {
        const unsigned char* p = img.At(x, y);
        bool near = true;
        for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - want[c]) <= tol;
        n += near;
      }
    std::printf("%ld\n", n);
  } else if (cmd == "diff" && argc == 9) {
    const Image a = Load(argv[2]), b = Load(argv[3]);
    if (a.width != b.width || a.height != b.height) Die("the images differ in size");
    const Rect r = ClampedRect(a, argv + 4);
    const int tol = Int(argv[8]);
    long n = 0;
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) {
        const unsigned char *p = a.At(x, y), *q = b.At(x, y);
        bool same = true;
        for (int c = 0; c < 3; ++c) same = same && std::abs(p[c] - q[c]) <= tol;
        n += !same;
      }
    std::printf("%ld\n", n);
  } else if (cmd == "scale" && argc == 6) {
    const Image img = Load(argv[2]);
    const int w = Int(argv[4]), h = Int(argv[5]);
    if (w < 1 || h < 1) Die("the size must be at least 1 x 1");
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4);
    if (!stbir_resize_uint8_srgb(img.rgba.data(), img.width, img.height, 0, out.data(), w, h, 0, 4,
                                 3, 0))
      Die("cannot resize");
    if (!stbi_write_png(argv[3], w, h, 4, out.data(), w * 4))
      Die(std::string("cannot write ") + argv[3]);
  } else {
    Die("usage: png_tool size|pixel|count|diff|scale ... (see the top of tools/png_tool.cpp)");
  }
  return 0;
}
