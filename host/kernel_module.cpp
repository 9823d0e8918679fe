/*
 * Fills the script block for a kernel DLL, loads such a DLL, gives it the script and reads back
 * its calls and matrices. The KernelScript setters can be chained; the sequence setters store
 * answers by call number and a default beside them. KernelModule looks up its exports by name and
 * keeps a load failure as text in error_ instead of throwing. Once all are found it sends a
 * default script, so the DLL does not start without one.
 */
#include "host/kernel_module.h"

#include <algorithm>
#include <stdexcept>

#include "host/text.h"

KernelScript::KernelScript() : d_(std::make_unique<KitKernelScriptData>()) {
  KitDefaultKernelScript(d_.get());
}

// Copies the block itself, so changing one script leaves the other as it was.
KernelScript::KernelScript(const KernelScript& o)
    : d_(std::make_unique<KitKernelScriptData>(*o.d_)) {}

KernelScript& KernelScript::operator=(const KernelScript& o) {
  *d_ = *o.d_;
  return *this;
}

namespace {
void CheckLength(size_t n) {
  // Runs before anything is written, so a sequence that is too long leaves the script unchanged. A
  // length equal to the limit passes.
  if (n > static_cast<size_t>(kKitMaxSequence)) throw std::length_error("kernel sequence too long");
}
}  // namespace

KernelScript& KernelScript::Newton(const std::vector<bool>& calls, bool then) {
  CheckLength(calls.size());
  d_->NewtonCount = static_cast<int32_t>(calls.size());
  for (size_t i = 0; i < calls.size(); ++i) d_->Newton[i] = calls[i];
  d_->NewtonDefault = then;
  return *this;
}

KernelScript& KernelScript::CalCirLin(const std::vector<int32_t>& calls, int32_t then) {
  CheckLength(calls.size());
  d_->CalCirLinCount = static_cast<int32_t>(calls.size());
  std::copy(calls.begin(), calls.end(), d_->CalCirLin);
  d_->CalCirLinDefault = then;
  return *this;
}

KernelScript& KernelScript::FuncOk(const std::vector<int16_t>& calls, int16_t then) {
  CheckLength(calls.size());
  // The steps are shared with FuncStep, so their count does not shrink. With 5 steps set and 2
  // values given, steps 0 and 1 take the values and 2 to 4 take `then`; Result and Ano of each
  // stay.
  d_->FuncCount = std::max<int32_t>(d_->FuncCount, static_cast<int32_t>(calls.size()));
  for (size_t i = 0; i < calls.size(); ++i) d_->Func[i].Ok = calls[i];
  for (int32_t i = static_cast<int32_t>(calls.size()); i < d_->FuncCount; ++i) d_->Func[i].Ok = then;
  d_->FuncDefault.Ok = then;
  return *this;
}

KernelScript& KernelScript::FuncStep(int n, bool result, int16_t ok, const std::wstring& ano) {
  CheckLength(static_cast<size_t>(n) + 1);
  // Fills the gap up to n with the current default: with 2 steps set and n = 5, steps 2 to 5 get
  // it, and then step 5 is overwritten.
  for (int32_t i = d_->FuncCount; i <= n; ++i) d_->Func[i] = d_->FuncDefault;
  d_->FuncCount = std::max(d_->FuncCount, n + 1);
  KitFuncStep& s = d_->Func[n];
  s.Result = result;
  s.Ok = ok;
  // Clearing first removes an older, longer text. At most kKitAnoUnits - 1 units are copied, so a
  // long text is cut and the last unit stays zero.
  std::fill(std::begin(s.Ano), std::end(s.Ano), L'\0');
  std::copy_n(ano.begin(), std::min<size_t>(ano.size(), kKitAnoUnits - 1), s.Ano);
  return *this;
}

KernelScript& KernelScript::Temperature(int index, double start, double step) {
  d_->TempIndex = index;
  d_->TempStart = start;
  d_->TempStep = step;
  return *this;
}

KernelModule::KernelModule(const std::wstring& file) : file_(file) {
  module_ = LoadLibraryW(file.c_str());
  if (!module_) {
    error_ = "LoadLibraryW(" + Narrow(file) + ") failed, error " + std::to_string(GetLastError());
    return;
  }
  auto get = [&](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module_, name));
  };
  script_ = reinterpret_cast<KitKernelScriptFn>(get("KitKernelScript"));
  log_ = reinterpret_cast<KitKernelLogFn>(get("KitKernelLog"));
  matrix_ = reinterpret_cast<KitKernelMatrixFn>(get("KitKernelMatrix"));
  busy_ = reinterpret_cast<KitKernelBusyFn>(get("KitKernelBusy"));
  // The DLL stays loaded when an export is missing, and the pointers that were found stay set;
  // Script, Calls and CycMatMatrix therefore each test their own.
  if (!script_ || !log_ || !matrix_ || !busy_) error_ = Narrow(file) + " lacks the Kit* exports";
  else Script(KernelScript());
}

bool KernelModule::Script(const KernelScript& s) { return script_ && script_(&s.Data()) == 1; }

std::vector<KitKernelCall> KernelModule::Calls() const {
  if (!log_) return {};
  // The log may grow between asking its size and copying it. If the first call says 10 and the
  // second 12, the copy is incomplete and is taken again; a smaller second answer just shortens
  // the result.
  for (;;) {
    const int32_t n = log_(nullptr, 0);
    std::vector<KitKernelCall> v(std::max(n, 0));
    const int32_t again = log_(v.data(), static_cast<int32_t>(v.size()));
    if (again <= static_cast<int32_t>(v.size())) {
      v.resize(std::max(again, 0));
      return v;
    }
  }
}

std::vector<KitKernelCall> KernelModule::Calls(KitKernelEntry e) const {
  auto v = Calls();
  std::erase_if(v, [e](const KitKernelCall& c) { return c.Entry != e; });
  return v;
}

KernelModule::Matrix KernelModule::CycMatMatrix(int call) const {
  Matrix m;
  if (!matrix_) return m;
  // Called without a buffer to learn the size, then again to fill the cells. At 0 or below, cells
  // stays empty.
  const int32_t n = matrix_(call, nullptr, 0, &m.rows, &m.cols);
  if (n <= 0) return m;
  m.cells.resize(n);
  matrix_(call, m.cells.data(), n, nullptr, nullptr);
  return m;
}
