// libFuzzer target: the content loader on any bytes as a template file. The
// text is parsed and checked as a content file is, compiled against the
// shipped content (so it may name real templates, materials and clips) and,
// when it compiles, built once as loading does. Refusals need a message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/ContentSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/JsonTemplate.h"
#include "platform/content/NumberRange.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

sk::ContentLibrary& Library() {
  static std::unique_ptr<sk::ContentLibrary> library = [] {
    sk::Log::SetQuiet(true);
    auto lib = std::make_unique<sk::ContentLibrary>(sk::ContentLibrary::FindRoot());
    sk::RegisterAllContent(*lib);
    std::string error;
    if (!lib->LoadProject(error)) {
      std::fprintf(stderr, "content_loader: %s\n", error.c_str());
      std::abort();
    }
    return lib;
  }();
  return *library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sk::ContentLibrary& library = Library();
  const nlohmann::json doc =
      nlohmann::json::parse(reinterpret_cast<const char*>(data),
                            reinterpret_cast<const char*>(data) + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  std::string where, what;
  if (!sk::CheckContentNumbers(doc, where, what)) {
    if (where.empty() || what.empty()) std::abort();
    return 0;
  }
  auto tmpl = std::make_shared<sk::JsonTemplate>();
  std::string error;
  if (!tmpl->Compile(library, "templates/fuzz.json", doc, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  sk::World scratch;
  if (!tmpl->BuildWith(scratch, nullptr, nullptr, error) && error.empty()) std::abort();
  return 0;
}
