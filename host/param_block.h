// The host's simulation parameter block, in the host's own array layout,
// with values that make a run converge and journal.
#pragma once

#include <cstdint>

#include "module/dyn_array.h"
#include "module/host_records.h"

class ParamBlock {
 public:
  static constexpr int kDefaultLength = 20;

  ParamBlock() : values_(kDefaultLength) {
    values_[param::kAmbient] = 20.0;
    values_[param::kDisplaySpan] = 3.0;  // display step 0.1 s
    values_[param::kNewtonMax] = 5;
    values_[param::kSubStepMax] = 8;
    values_[param::kPrecision] = 1e-6;
    values_[param::kJournal] = 1.0;
    values_[param::kAuto] = 0;
    values_[param::kSolver] = 0;
  }
  double& operator[](int64_t i) { return values_[i]; }
  ParamBlock& Set(int64_t i, double v) {
    if (i >= values_.Length()) values_.SetLength(i + 1);
    values_[i] = v;
    return *this;
  }
  int64_t Length() const { return values_.Length(); }
  void Resize(int64_t n) { values_.SetLength(n); }
  PPTp Var() { return values_.Var(); }

 private:
  DynArray<double> values_;
};
