#include "host/component_module.h"

#include <algorithm>
#include <stdexcept>

#include "host/text.h"

ComponentScript::ComponentScript() : d_(std::make_unique<KitComponentScriptData>()) {
  KitDefaultComponentScript(d_.get());
}

ComponentScript::ComponentScript(const ComponentScript& o)
    : d_(std::make_unique<KitComponentScriptData>(*o.d_)) {}

ComponentScript& ComponentScript::operator=(const ComponentScript& o) {
  *d_ = *o.d_;
  return *this;
}

// The first matching rule wins, so an index rule must be added before a kind rule covering the
// same component. References stay valid as more rules are added, since Rules is a fixed array.
KitComponentRule& ComponentScript::NewRule() {
  if (d_->RuleCount >= kKitMaxRules) throw std::length_error("too many component rules");
  KitComponentRule& r = d_->Rules[d_->RuleCount++];
  KitDefaultRule(&r);
  return r;
}

KitComponentRule& ComponentScript::ForKind(uint32_t kind) {
  KitComponentRule& r = NewRule();
  r.Match = kKitMatchKind;
  r.Kind = kind;
  return r;
}

KitComponentRule& ComponentScript::ForIndex(int s) {
  KitComponentRule& r = NewRule();
  r.Match = kKitMatchIndex;
  r.Index = s;
  return r;
}

ComponentModule::ComponentModule(const std::wstring& file) : file_(file) {
  module_ = LoadLibraryW(file.c_str());
  if (!module_) {
    error_ = "LoadLibraryW(" + Narrow(file) + ") failed, error " + std::to_string(GetLastError());
    return;
  }
  script_ = reinterpret_cast<KitComponentScriptFn>(
      reinterpret_cast<void*>(GetProcAddress(module_, "KitComponentScript")));
  log_ = reinterpret_cast<KitComponentLogFn>(
      reinterpret_cast<void*>(GetProcAddress(module_, "KitComponentLog")));
  if (!script_ || !log_) error_ = Narrow(file) + " lacks KitComponentScript or KitComponentLog";
  else Script(ComponentScript());
}

bool ComponentModule::Script(const ComponentScript& s) {
  return script_ && script_(&s.Data()) == 1;
}

std::vector<KitComponentCall> ComponentModule::Calls() const {
  if (!log_) return {};
  for (;;) {
    // The log can grow between asking its size and copying it. If 3 calls were announced and the
    // copy reports 5, the round is repeated with a larger buffer.
    const int32_t n = log_(nullptr, 0);
    std::vector<KitComponentCall> v(std::max(n, 0));
    const int32_t again = log_(v.data(), static_cast<int32_t>(v.size()));
    if (again <= static_cast<int32_t>(v.size())) {
      v.resize(std::max(again, 0));
      return v;
    }
  }
}

std::vector<KitComponentCall> ComponentModule::Calls(KitComponentEntry e) const {
  auto v = Calls();
  std::erase_if(v, [e](const KitComponentCall& c) { return c.Entry != e; });
  return v;
}
