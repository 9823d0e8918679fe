// What the reference kernel and the reference component modules agree on:
// the operation codes of CalCompo besides 5 and 6, the vectors that the
// component fills, and the component kinds. README.md beside this file tells
// the same for a reader.
#pragma once

#include <cstdint>

#include "module/engine_records.h"

namespace ref {

// CalCompo operation codes.
inline constexpr uint16_t kOpLaw = 1;     // the branch law and its state's rate at (v, i, x)
inline constexpr uint16_t kOpDcLaw = 2;   // the branch law at the operating point
inline constexpr uint16_t kOpState = 3;   // the branch's state as the last accepted sub-step left it
inline constexpr uint16_t kOpAccept = 5;  // the sub-step is accepted: the state becomes x
inline constexpr uint16_t kOpReport = 6;  // every state has advanced: read out, report
inline constexpr uint16_t kOpTiming = 7;  // a law that changes in time: its next corner after t

// A branch has at most one state x (a capacitor's voltage, a resistor's
// temperature) with dx/dt = g(v, i, x), and one law F(v, i, x) = 0. The
// kernel integrates every state; the component only evaluates.
//
// The vector the kernel passes as Vi: at operations 1 and 5 the kernel puts
// the state x in kLawState first; at 1 and 2 the component writes the law.
inline constexpr int kLawDv = 0;     // dF/dv
inline constexpr int kLawDi = 1;     // dF/di
inline constexpr int kLawF = 2;      // F(v, i, x)
inline constexpr int kLawScale = 3;  // size of F's terms: converged when |F| <= tol * scale
inline constexpr int kLawDx = 4;     // dF/dx
inline constexpr int kLawRate = 5;   // g(v, i, x) = dx/dt
inline constexpr int kLawRateDv = 6;
inline constexpr int kLawRateDi = 7;
inline constexpr int kLawRateDx = 8;
inline constexpr int kLawState = 9;  // input: the state at which to evaluate or to accept
inline constexpr int kLawLength = 10;

// At operation 3 the component writes its state into the same vector.
inline constexpr int kStateHas = 0;        // 1 when the branch has a state, 0 otherwise
inline constexpr int kStateValue = 1;      // x at the start of the sub-step
inline constexpr int kStateReference = 2;  // where the state rests: errors are shares of x - this
inline constexpr int kStateAbsolute = 3;   // an error this small is always good enough
inline constexpr int kStateVaries = 4;     // 1 when the law changes in time (operation 7 answers)

// At operations 1 and 2 the kernel hands the time at which it asks for the
// law as Dxt (inside a sub-step, not only at its end). At operation 7 it puts
// the time t in kLawState; the component writes the first corner of its law
// strictly after t (or -1 for none) and the longest internal step that
// still follows the law near t (0 for no limit).
inline constexpr int kTimingCorner = 0;
inline constexpr int kTimingLongest = 1;

struct BranchLaw {
  double dv = 0, di = 0, f = 0, scale = 0;
  double dx = 0;                   // dF/dx
  double g = 0, gv = 0, gi = 0, gx = 0;  // dx/dt and its derivatives
};

struct BranchState {
  bool has = false;
  double x = 0, reference = 0, absolute = 0;
  bool varies = false;  // the law changes in time, state or none
};

// Ok values that the engine dispatches on after FuncCompo.
inline constexpr int16_t kOkNothing = 4;
inline constexpr int16_t kOkKeepVoltage = 3;  // the engine copies Vm[b] into Par[b]

// Component kinds of the reference modules; the ground's code is the host's.
namespace kind {
inline constexpr uint32_t kGround = kGroundKind;
inline constexpr uint32_t kResistor = 3001;
inline constexpr uint32_t kVoltageSource = 3002;
inline constexpr uint32_t kCurrentSource = 3003;
inline constexpr uint32_t kCapacitor = 3004;
inline constexpr uint32_t kDiode = 3005;
inline constexpr uint32_t kProbe = 3006;
}  // namespace kind

// The component's values, as doubles at the start of its ADonDll (the
// module's own data in the schematic), copied by InitParCompo into RDonne.
inline constexpr int kValueCount = 10;  // 80 bytes of RDonne
namespace value {
inline constexpr int kMain = 0;   // R0 ohm, E volt, I ampere, C farad, diode Is ampere
inline constexpr int kAlpha = 1;  // resistor: 1/K, at 20 degrees C; diode: emission coefficient n
inline constexpr int kRth = 2;    // resistor: K/W
inline constexpr int kCth = 3;    // resistor: J/K
}  // namespace value

// Resistance of the reference resistor is R0 at this temperature.
inline constexpr double kResistorReferenceC = 20.0;
// The diode's law is taken at this junction temperature (SPICE's nominal).
inline constexpr double kDiodeC = 27.0;

// Parameter entry the kernel reads its local error tolerance from: a share
// of each state's distance from rest. Absent, 0 or not a number: the default;
// 1 or more: no error control, one internal step per sub-step.
inline constexpr int kParamLocalTolerance = 20;
inline constexpr double kDefaultLocalTolerance = 1e-4;
// Parameter entry of the memory, in MB, that the kernel may give one run's
// system; absent or 0: whatever the machine gives.
inline constexpr int kParamMemoryBudget = 21;

}  // namespace ref
