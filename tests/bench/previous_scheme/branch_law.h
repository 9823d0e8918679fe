// What the reference kernel and the reference component modules agree on:
// the operation codes of CalCompo besides 5 and 6, the law vector that the
// component fills, and the component kinds. README.md beside this file tells
// the same for a reader.
#pragma once

#include <cstdint>

#include "module/engine_records.h"

namespace ref {

// CalCompo operation codes.
inline constexpr uint16_t kOpLaw = 1;     // the branch law at the iterate, over step T
inline constexpr uint16_t kOpDcLaw = 2;   // the branch law at the operating point
inline constexpr uint16_t kOpAccept = 5;  // the sub-step is accepted: advance the states
inline constexpr uint16_t kOpReport = 6;  // every state has advanced: read out, report

// The law F(v, i) = 0 of one branch, linearised at (v, i), written by the
// component into the vector the kernel passes as Vi.
inline constexpr int kLawDv = 0;     // dF/dv
inline constexpr int kLawDi = 1;     // dF/di
inline constexpr int kLawF = 2;      // F(v, i)
inline constexpr int kLawScale = 3;  // size of F's terms: converged when |F| <= tol * scale
inline constexpr int kLawLength = 4;

struct BranchLaw {
  double dv = 0, di = 0, f = 0, scale = 0;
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

}  // namespace ref
