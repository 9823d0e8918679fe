/*
 * Loads the DLL and binds its exports by name to typed function pointers, gathering failures as
 * text rather than throwing. A failed load ends the constructor with every pointer still null;
 * missing exports are collected, so that one message names them all.
 */
#include "host/product_dll.h"

#include "host/text.h"

namespace {

template <class Fn>
void Resolve(HMODULE m, const char* name, Fn& fn, std::string& error) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
  if (!fn) error += std::string(error.empty() ? "" : "; ") + "export " + name + " missing";
}

}  // namespace

ProductDll::ProductDll(const std::wstring& file) {
  module_ = LoadLibraryW(file.c_str());
  if (!module_) {
    error_ = "LoadLibraryW(" + Narrow(file) + ") failed, error " + std::to_string(GetLastError());
    return;
  }
  Resolve(module_, "PElectro", PElectro, error_);
  Resolve(module_, "GetTypOp", GetTypOp, error_);
  Resolve(module_, "Identity", Identity, error_);
  Resolve(module_, "GetMaxCompo", GetMaxCompo, error_);
  Resolve(module_, "ChangeCompo", ChangeCompo, error_);
  Resolve(module_, "GetMenuCompo", GetMenuCompo, error_);
  Resolve(module_, "SupImage", SupImage, error_);
}

IdentityStrings ReadIdentity(const ProductDll& dll, int max) {
  uint8_t b[5][256] = {};
  dll.Identity(b[0], max, b[1], max, b[2], max, b[3], max, b[4], max);
  // The first byte counts the characters after it: 3 takes the next three. The largest count, 255,
  // just fills the 256-byte buffer.
  auto str = [](const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); };
  return {str(b[0]), str(b[1]), str(b[2]), str(b[3]), str(b[4])};
}
