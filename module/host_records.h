// Records shared with the host simulator and the other component modules.
// Every layout here is binding: the host and the other modules are built
// against the same offsets. Natural alignment, little-endian, one-byte bools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct TThermo;
class TCalMesure;

// Pin link of a schematic or reduced component.
struct TBorne {
  uint8_t Reserve0[4];  // not read; carried unchanged
  uint32_t LComposant;  // kind code of the linked component; 0 = not linked
  uint16_t LRangCompo;  // RangCompo of the linked component
  uint8_t LBorne;       // pin number on the linked component
  uint8_t Reserve11;    // not read; carried unchanged
};
static_assert(sizeof(TBorne) == 12);
static_assert(offsetof(TBorne, LComposant) == 4);
static_assert(offsetof(TBorne, LRangCompo) == 8);
static_assert(offsetof(TBorne, LBorne) == 10);

// One entry of the host's module table.
struct TabLibDll {
  wchar_t Name[17];  // file name; not terminated when all 17 units are used
  uint64_t Handle;   // module load handle; 0 ends the table for PElectro
  uint32_t Composant;
  uint16_t Operat;
  uint16_t RangCp;
  uint8_t Divers;
  uint8_t Activate;
  uint16_t NbrMaxCompo;
  uint16_t NbrCompo;
};
static_assert(sizeof(wchar_t) == 2);
static_assert(sizeof(TabLibDll) == 64);
static_assert(offsetof(TabLibDll, Name) == 0);
static_assert(offsetof(TabLibDll, Handle) == 40);
static_assert(offsetof(TabLibDll, Composant) == 48);
static_assert(offsetof(TabLibDll, Operat) == 52);
static_assert(offsetof(TabLibDll, RangCp) == 54);
static_assert(offsetof(TabLibDll, Divers) == 56);
static_assert(offsetof(TabLibDll, Activate) == 57);
static_assert(offsetof(TabLibDll, NbrMaxCompo) == 58);
static_assert(offsetof(TabLibDll, NbrCompo) == 60);

inline constexpr int kSchematicPins = 61;
inline constexpr int kComponentTexts = 20;
inline constexpr int kComponentTextUnits = 16;
inline constexpr int kTypeNameUnits = 10;

// One component of the host's schematic. Read only; its whole address is
// handed to the component's own module, so every field keeps its place.
struct AComposant {
  uint32_t RComposant;
  uint16_t RNumCompo;
  wchar_t RTypCompo[kTypeNameUnits];
  int32_t RX;
  int32_t RY;
  uint16_t BX;
  uint16_t BY;
  uint16_t PageCompo;
  uint16_t Rien3;
  uint16_t RangCompo;
  int16_t RotationA;
  uint8_t RInterdit[2];
  uint16_t RNbBorn;
  TBorne RBorne[kSchematicPins];
  uint8_t RBornS[4880];
  int16_t Rien2;
  wchar_t ADonne[kComponentTexts][kComponentTextUnits];
  uint8_t Pad6306[6];  // the host aligns ADonDll to 8
  uint8_t ADonDll[320];
  int16_t RInvers;
  uint8_t PosText;
  uint8_t TempTag;
  uint64_t RPtrCompo;
  double TypeEnvCtrl;
  double TypeRecCtrl;
  uint16_t LgPtr;
  uint16_t RLgPtr;
  uint64_t RPtr;
};
static_assert(sizeof(AComposant) == 6680);
static_assert(offsetof(AComposant, RComposant) == 0);
static_assert(offsetof(AComposant, RNumCompo) == 4);
static_assert(offsetof(AComposant, RTypCompo) == 6);
static_assert(offsetof(AComposant, RX) == 28);
static_assert(offsetof(AComposant, RY) == 32);
static_assert(offsetof(AComposant, BX) == 36);
static_assert(offsetof(AComposant, BY) == 38);
static_assert(offsetof(AComposant, PageCompo) == 40);
static_assert(offsetof(AComposant, Rien3) == 42);
static_assert(offsetof(AComposant, RangCompo) == 44);
static_assert(offsetof(AComposant, RotationA) == 46);
static_assert(offsetof(AComposant, RInterdit) == 48);
static_assert(offsetof(AComposant, RNbBorn) == 50);
static_assert(offsetof(AComposant, RBorne) == 52);
static_assert(offsetof(AComposant, RBornS) == 784);
static_assert(offsetof(AComposant, Rien2) == 5664);
static_assert(offsetof(AComposant, ADonne) == 5666);
static_assert(offsetof(AComposant, ADonDll) == 6312);
static_assert(offsetof(AComposant, RInvers) == 6632);
static_assert(offsetof(AComposant, PosText) == 6634);
static_assert(offsetof(AComposant, TempTag) == 6635);
static_assert(offsetof(AComposant, RPtrCompo) == 6640);
static_assert(offsetof(AComposant, TypeEnvCtrl) == 6648);
static_assert(offsetof(AComposant, TypeRecCtrl) == 6656);
static_assert(offsetof(AComposant, LgPtr) == 6664);
static_assert(offsetof(AComposant, RLgPtr) == 6666);
static_assert(offsetof(AComposant, RPtr) == 6672);

// Dynamic-array variables as the host holds them: a pointer to element 0 (or
// null), with the header of dyn_array_header.h in front of it.
using TabDll = TabLibDll*;
using PTabd = TabDll*;
using PTAc = AComposant*;
using PPTa = PTAc*;
using PTPa = double*;
using PPTp = PTPa*;

// Indices of the host's parameter block that the module reads.
namespace param {
inline constexpr int kAmbient = 0;       // VTa
inline constexpr int kDisplaySpan = 1;   // Dt, kDisplayStepsPerSpan display steps
inline constexpr int kNewtonMax = 3;     // Ni
inline constexpr int kSubStepMax = 4;    // MaxPt
inline constexpr int kPrecision = 5;     // VPci
inline constexpr int kJournal = 9;       // ActivJournal when exactly 1.0
inline constexpr int kAuto = 10;         // auto when not 0.0
inline constexpr int kSolver = 19;       // 2.0 selects the linear solution
// Dt spans this many display steps; the host and the kernel count on it.
inline constexpr double kDisplayStepsPerSpan = 30.0;
}  // namespace param

// The per-window instance record, shared by a window and its measuring
// thread. It is the module's own (never seen by the host), so only the field
// order is fixed. `Auto` stands for the record's field "auto", a C++ keyword.
struct TVarDll {
  TThermo* PThermo;        // [UI thread] set by ChangeCompo after creation
  TCalMesure* PCalMesure;  // [UI thread] last thread started; may have ended
  uint16_t INbrComposant;
  uint16_t JNbrComposant;  // [measuring thread]
  uint16_t IPosDroit;
  PPTa PA;
  PTabd PD;
  PPTp Parms;
  int32_t ErrCompo;
  int32_t IDt;
  bool Auto;
  int32_t l;
  float r2;  // [UI thread] last reading shown
  int32_t Taille;
  bool ActivJournal;
  int32_t Ni;
  double Dt;
  double Dxt;
  double Dxt2;  // written by the thread, read by the window during a send
  double Dft;   // [UI thread] written at Power on
  int32_t iB;
  double T;
  double VTa;
  bool Conv;
  union {
    float r1;
    uint32_t ri;
  };
};
static_assert(sizeof(float) == 4 && sizeof(double) == 8);

// The record lives until both its window and its thread are done with it.
using SharedVarDll = std::shared_ptr<TVarDll>;
