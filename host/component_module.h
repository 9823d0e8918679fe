// A stand-in component module (fake_component*.dll) loaded into the test,
// with its script and call log behind its Kit* exports.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host/component_script.h"

// The script with builder helpers; the record itself is what crosses over.
class ComponentScript {
 public:
  ComponentScript();
  ComponentScript(const ComponentScript& o);
  ComponentScript& operator=(const ComponentScript& o);

  // A new rule, starting from the default behaviour, for every schematic
  // component of `kind`, or for schematic index `s` only.
  KitComponentRule& ForKind(uint32_t kind);
  KitComponentRule& ForIndex(int s);
  KitComponentRule& Default() { return d_->Default; }
  KitCalcScript& Calc() { return d_->Calc; }
  KitComponentScriptData& Data() { return *d_; }
  const KitComponentScriptData& Data() const { return *d_; }

 private:
  KitComponentRule& NewRule();
  std::unique_ptr<KitComponentScriptData> d_;
};

class ComponentModule {
 public:
  // Loads `file` (e.g. L"fake_component.dll") and resets its script and log.
  explicit ComponentModule(const std::wstring& file);

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  HMODULE Handle() const { return module_; }
  const std::wstring& File() const { return file_; }

  // Replaces the script and clears the log.
  bool Script(const ComponentScript& s);
  std::vector<KitComponentCall> Calls() const;
  std::vector<KitComponentCall> Calls(KitComponentEntry e) const;

 private:
  std::wstring file_;
  HMODULE module_ = nullptr;
  KitComponentScriptFn script_ = nullptr;
  KitComponentLogFn log_ = nullptr;
  std::string error_;
};
