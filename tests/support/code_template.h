#pragma once
// A template built by a function: levels and props made in code for tests.
#include <functional>
#include <string>
#include <utility>

#include "platform/core/ObjectTemplate.h"

namespace testsupport {

class CodeTemplate : public sk::ObjectTemplate {
 public:
  using Builder = std::function<sk::GameObject*(sk::World&, sk::Transform*)>;
  CodeTemplate(std::string name, Builder build)
      : name_(std::move(name)), build_(std::move(build)) {}
  const std::string& name() const override { return name_; }
  sk::GameObject* Build(sk::World& world, sk::Transform* parent) const override {
    return build_(world, parent);
  }

 private:
  std::string name_;
  Builder build_;
};

}  // namespace testsupport
