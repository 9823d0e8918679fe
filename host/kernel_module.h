// A stand-in math kernel (fake_kernel*.dll) loaded into the test, with its
// script, call log and CycMat matrices behind its Kit* exports.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host/kernel_script.h"

class KernelScript {
 public:
  KernelScript();
  KernelScript(const KernelScript& o);
  KernelScript& operator=(const KernelScript& o);

  // Newton's answers per call (true = not converged), then `then`.
  KernelScript& Newton(const std::vector<bool>& calls, bool then = false);
  KernelScript& CalCirLin(const std::vector<int32_t>& calls, int32_t then = 0);
  // FuncCompo's Ok per call, then `then`; results stay false.
  KernelScript& FuncOk(const std::vector<int16_t>& calls, int16_t then = 1);
  // FuncCompo call `n` (from 0) answers `result`, `ok` and leaves `ano`.
  KernelScript& FuncStep(int n, bool result, int16_t ok, const std::wstring& ano = L"");
  KernelScript& Temperature(int index, double start, double step = 0.0);

  KitKernelScriptData& Data() { return *d_; }
  const KitKernelScriptData& Data() const { return *d_; }

 private:
  std::unique_ptr<KitKernelScriptData> d_;
};

class KernelModule {
 public:
  explicit KernelModule(const std::wstring& file = L"fake_kernel.dll");

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  HMODULE Handle() const { return module_; }
  const std::wstring& File() const { return file_; }

  // Replaces the script, clears the log and the matrices.
  bool Script(const KernelScript& s);
  std::vector<KitKernelCall> Calls() const;
  std::vector<KitKernelCall> Calls(KitKernelEntry e) const;
  int Count(KitKernelEntry e) const { return static_cast<int>(Calls(e).size()); }
  // Threads inside a kernel entry right now.
  int Busy() const { return busy_ ? busy_() : 0; }

  struct Matrix {
    int rows = 0, cols = 0;
    std::vector<double> cells;  // row by row
    double At(int r, int c) const { return cells.at(static_cast<size_t>(r) * cols + c); }
  };
  // A as CycMat call `call` received it; empty when there was no such call.
  Matrix CycMatMatrix(int call = 0) const;

 private:
  std::wstring file_;
  HMODULE module_ = nullptr;
  KitKernelScriptFn script_ = nullptr;
  KitKernelLogFn log_ = nullptr;
  KitKernelMatrixFn matrix_ = nullptr;
  KitKernelBusyFn busy_ = nullptr;
  std::string error_;
};
