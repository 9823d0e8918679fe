// Pradelin.dll as the host loads it: LoadLibraryW and GetProcAddress of the
// seven exports. The library is never unloaded: its windows and measuring
// threads may outlive a test, and their code must stay mapped.
#pragma once

#include <windows.h>

#include <string>

#include "plugin/exports.h"

class ProductDll {
 public:
  // [UI thread] Loads `file` from the executable's folder. Check Ok().
  explicit ProductDll(const std::wstring& file = L"Pradelin.dll");

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }  // which step or export failed
  HMODULE Handle() const { return module_; }

  PElectroFn PElectro = nullptr;
  GetTypOpFn GetTypOp = nullptr;
  IdentityFn Identity = nullptr;
  GetMaxCompoFn GetMaxCompo = nullptr;
  ChangeCompoFn ChangeCompo = nullptr;
  GetMenuCompoFn GetMenuCompo = nullptr;
  SupImageFn SupImage = nullptr;

 private:
  HMODULE module_ = nullptr;
  std::string error_;
};

// Identity's five strings, decoded from their length-prefixed buffers.
struct IdentityStrings {
  std::string name, author, version, web, module;
};
IdentityStrings ReadIdentity(const ProductDll& dll, int max = 255);
