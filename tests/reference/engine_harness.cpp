/*
 * Drives the kernel and the component modules through the engine's sequence of calls. Prepare
 * loads the modules, reduces the schematic to the entries of pr_, numbers nodes and branches and
 * hands over to SetUp for the matrices and the starting state; it has to succeed before anything
 * is solved. Run then repeats Newton calls, two component passes and a save for each display step.
 * The kernel works on the harness's own arrays through pointers lent to blk_, so these must not be
 * resized between SetUp and a solve.
 */
#include "tests/reference/engine_harness.h"
#include "tests/support/block_arrays.h"

#include <cmath>
#include <cwchar>
#include <deque>
#include <optional>

#include "base/checked_round.h"
#include "engine/component_entries.h"
#include "engine/peer_entries.h"
#include "sim/branch_law.h"
#include "sim/kernel/ledger.h"
#include "tests/support/bench_timing.h"
#include "host/wait_scale.h"

namespace {

constexpr int kLockMs = 10000;

HMODULE HandleOf(const TabLibDll& e) { return reinterpret_cast<HMODULE>(e.Handle); }

// The kernel's lock around one call, waited for a bounded time: a lock that
// is never freed fails the step instead of stalling the suite.
class BoundedLock {
 public:
  explicit BoundedLock(HANDLE mutex) : mutex_(mutex) {
    const DWORD r = WaitForSingleObject(mutex_, static_cast<DWORD>(ScaledMs(kLockMs)));
    // An abandoned mutex, whose owner ended without releasing it, still passes to this thread, so
    // it counts as held and has to be released.
    held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  ~BoundedLock() {
    if (held_) ReleaseMutex(mutex_);
  }
  BoundedLock(const BoundedLock&) = delete;
  BoundedLock& operator=(const BoundedLock&) = delete;
  bool Held() const { return held_; }

 private:
  HANDLE mutex_;
  bool held_ = false;
};

std::string LockNotFree() { return "the kernel's lock was not free within " + ScaledText(kLockMs); }

double SecondsSince(BenchClock::time_point start) { return MillisSince(start) / 1000; }

}  // namespace

EngineHarness::EngineHarness(const Netlist& net, const std::wstring& modulePrefix)
    : net_(net), prefix_(modulePrefix) {
  circuit_ = BuildSchematic(net_, &schematic_);
  FillParams(net_, &params);
  pinNodes_.resize(schematic_.Length());
  for (const NetElement& e : net_.elements)
    pinNodes_[circuit_.index.at(e.name)] = {e.node[0], e.node[1]};
  for (size_t k = 0; k < circuit_.thermometers.size() && k < net_.thermometers.size(); ++k) {
    const NetElement* t = net_.Find(net_.thermometers[k].target);
    pinNodes_[circuit_.thermometers[k]] = {t->node[0], t->node[1]};
  }
  // Both pins on node 0 make the ground a ZeroPot entry in Prepare, so it gets no branch.
  if (circuit_.ground >= 0) pinNodes_[circuit_.ground] = {"0", "0"};
}

bool EngineHarness::Fail(const std::string& why) {
  error = why;
  return false;
}

bool EngineHarness::Prepare() {
  const std::string loaded =
      AddReferenceModules(&table_, L"refprobe.dll", prefix_);
  if (!loaded.empty()) return Fail(loaded);
  kernel_ = HandleOf(table_[0]);
  // Reduction: one element per call, PR grown ahead of each call.
  const int64_t last = schematic_.Length() - 1;
  aiRi_.SetLength(last + 1);
  uint16_t work = 0;
  for (int64_t s = 0; s <= last; ++s) {
    const std::optional<uint64_t> m = FindModuleHandle(table_.Var(), schematic_[s].RComposant);
    if (!m) return Fail("TabDll error");
    auto rin = LookUpComponentEntry<RInCompoFn>(*m, "RInCompo");
    auto init = LookUpComponentEntry<InitParCompoFn>(*m, "InitParCompo");
    if (!rin || !init) return Fail("pointer error");
    const int32_t r = rin(nullptr, &schematic_[s], table_.Var(), params.Var());
    if (r < 1) return Fail("RInCompo error");
    // Noted before InitParCompo, which can move jn_ on when a component takes several entries; the
    // increment after it then leads to the next free entry.
    aiRi_[s] = jn_;
    if (pr_.Length() < jn_ + r + 1) pr_.SetLength(jn_ + r + 1);
    if (!init(nullptr, static_cast<uint16_t>(s), &jn_, schematic_.Var(), pr_.Var(), table_.Var(),
              &work, params.Var(), 9, nullptr, false))
      return Fail("InitParCompo error");
    ++jn_;
  }
  // jn_ turns from a count into the last index: with five entries the length is 5 and jn_ becomes
  // 4, hence the loops up to and including jn_.
  pr_.SetLength(jn_);
  --jn_;
  // A link is stored as a distance, not an index: entry 3 depending on a component whose first
  // entry is 1 gets 1 - 3 = -2. Only components with two pins can match.
  for (int64_t i = 0; i <= jn_; ++i) {
    if (pr_[i].LienCompo != kUnresolvedLink) continue;
    const AComposant& a = schematic_[pr_[i].AffiCompo];
    const std::wstring name(a.ADonne[1], wcsnlen(a.ADonne[1], kComponentTextUnits));
    for (int64_t k = 0; k <= last; ++k)
      if (schematic_.Name(static_cast<int>(k)) == name && schematic_[k].RNbBorn == 2)
        pr_[i].LienCompo = aiRi_[k] - static_cast<int32_t>(i);
    if (pr_[i].LienCompo == kUnresolvedLink) return Fail("Unknown dependent component");
  }

  // Numbering: ground 0, the others in the order their first pin is met.
  nodeNumber_ = {{"0", 0}};
  gest_.SetLength(jn_ + 1);
  for (int64_t i = 0; i <= jn_; ++i) {
    TGest& g = gest_[i];
    g.Circuit = 1;
    for (int p = 0; p < pr_[i].RNbBorn; ++p) {
      std::string node = pinNodes_[pr_[i].AffiCompo][p];
      if (IsGroundNode(node)) node = "0";
      // The size is taken before the insertion, so a new node gets the next free number and a
      // known one keeps its own: with only the ground in the map, the first new node becomes 1.
      auto [it, fresh] = nodeNumber_.try_emplace(node, static_cast<int>(nodeNumber_.size()));
      g.Sommet[p] = static_cast<uint16_t>(it->second);
    }
    g.ZeroPot = g.Sommet[0] == g.Sommet[1];
    // Branches are counted without the short-circuited entries: if the second of three has both
    // pins on one node, the indices are 0, kNotBranch and 1.
    pr_[i].Indice = g.ZeroPot ? kNotBranch : static_cast<int16_t>(branches_++);
  }
  l_ = static_cast<int>(nodeNumber_.size()) - 1;
  if (circuit_.ground < 0) return Fail("Miss at least ground");
  if (branches_ == 0) return Fail("All the components in short-circuit");
  return SetUp();
}

bool EngineHarness::PrepareNextRun() {
  if (!kernel_) return Fail("not prepared");
  ib_ = 1;
  t_ = 0;
  return SetUp();
}

// Set-up, in the engine's order and shapes; again for a next run, on the
// same arrays, which keep their places where their sizes stay.
bool EngineHarness::SetUp() {
  ta_.SetSize(branches_, l_ + 1);
  tadr_.SetLength(branches_);
  for (int64_t c = 0, k = 0; c <= jn_; ++c) {
    if (gest_[c].ZeroPot) continue;
    if (const auto m = FindModuleHandle(table_.Var(), pr_[c].RComposant))
      tadr_[k] = LookUpComponentEntry<TCalCompo>(*m, "CalCompo");
    // Row k is branch k, in the same order as Indice: -1 in the column of its first node, +1 in
    // that of its second, with the ground in column 0.
    ta_.At(k, gest_[c].Sommet[0]) -= 1;
    ta_.At(k, gest_[c].Sommet[1]) += 1;
    ++k;
  }
  // Independent loops number branches less non-ground nodes, 3 - 2 = 1 for three branches on two
  // nodes; a negative count could not size the matrix.
  if (branches_ < l_) return Fail("! Error SetLength TC");
  tc_.SetSize(branches_, branches_ - l_);
  LendArrays(blk_, {.A = ta_.Var(), .C = tc_.Var()});
  auto cycmat = Kernel<CycMatFn>("CycMat");
  if (!cycmat) return Fail("CycMat=nil");
  if (cycmat(blk_.A, branches_ - 1, l_ - 1, blk_.C, branches_ - 1 - l_))
    return Fail("Error cyclomatic matrix");
  for (DynArray<double>* a : {&tv_, &tvj_, &av_, &avj_, &tx_, &tvp_, &ai_}) {
    a->SetLength(branches_);
    a->Zero();
  }
  LendArrays(blk_, {.Vm = tv_.Data(), .Vj = tvj_.Data(), .Am = av_.Data(), .Aj = avj_.Data()});
  vta_ = params[param::kAmbient];
  dt_ = params[param::kDisplaySpan];
  tp2_.SetLength(schematic_.Length());
  vtp2_.SetLength(schematic_.Length());
  for (int64_t i = 0; i < tp2_.Length(); ++i) tp2_[i] = vtp2_[i] = vta_;
  for (DynArray<double>* a : {&tp_, &vtp_}) {
    a->SetLength(branches_);
    a->Zero();
  }
  LendArrays(blk_, {.Par = tp_.Data(), .Par2 = tp2_.Data()});
  // The first point computed is one display step after zero. dxt_ is the time of the current
  // sub-step, dxt2_ that of the display point it leads to.
  dxt_ = dxt2_ = dt_ / param::kDisplayStepsPerSpan;
  auto lock = Kernel<MathLockFn>("MathLock");
  if (!lock) return Fail("MathLock=nil");
  mutex_ = reinterpret_cast<HANDLE>(lock());
  return true;
}

void EngineHarness::FillBlock() {
  blk_.VPci = params[param::kPrecision];
  blk_.j = branches_ - 1;
  blk_.l = l_;
  blk_.JNbrComposant = jn_;
  blk_.iB = ib_;
  blk_.T = t_;
  blk_.Dxt = dxt_;
  blk_.VTa = vta_;
  blk_.NumLg = 9;
  LendArrays(blk_, {.Pa = schematic_.Var(),
                    .PR = pr_.Var(),
                    .PD = table_.Var(),
                    .Parms = params.Var(),
                    .TAdr = tadr_.Data(),
                    .Gest = gest_.Data(),
                    .Termine = &termine_});
}

bool EngineHarness::OperatingPoint(int maxCalls) {
  auto newton = Kernel<NewtonFn>("Newton");
  t_ = 0;
  for (int n = 1; n <= maxCalls; ++n) {
    FillBlock();
    blk_.Err = false;
    blk_.Ni = n;
    bool open = false;
    {
      BoundedLock lock(mutex_);
      if (!lock.Held()) return Fail(LockNotFree());
      open = newton(&blk_);
    }
    ++newtonCalls;
    // Newton returns true while it has not converged, so both signals have to be clear.
    if (!open && !blk_.Err) return true;
  }
  return Fail("no operating point");
}

bool EngineHarness::LinearStep() {
  auto lin = Kernel<CalCirLinFn>("CalCirLin");
  t_ = dt_ / param::kDisplayStepsPerSpan;
  FillBlock();
  blk_.Err = true;
  blk_.Auto = false;
  {
    BoundedLock lock(mutex_);
    if (!lock.Held()) return Fail(LockNotFree());
    if (lin(&blk_, -1, 0.0) == 0) blk_.Err = false;
  }
  if (blk_.Err) return Fail("CalCirLin failed");
  for (int b = 0; b < branches_; ++b) ai_[b] = av_[b];
  return true;
}

bool EngineHarness::Pass(uint16_t op, bool last, std::vector<std::wstring>* pieces) {
  auto func = Kernel<FuncCompoFn>("FuncCompo");
  for (int64_t c = 0, b = 0; c <= jn_; ++c) {
    if (gest_[c].ZeroPot) continue;
    std::vector<wchar_t> ano(kAnoUnits, L'\0');
    // Each component gets its own copy, so what it writes to the block's plain fields does not
    // reach the next call; the arrays behind the pointers are shared.
    TBlockPar copy = blk_;
    double iq = 0;
    int16_t ok = 0;
    bool err = false;
    {
      BoundedLock lock(mutex_);
      if (!lock.Held()) return Fail(LockNotFree());
      const BenchClock::time_point start = BenchClock::now();
      err = func(&copy, op, static_cast<int32_t>(c), ai_.Var(), &iq, static_cast<int32_t>(b),
                 true, ano.data(), kAnoUnits, &ok);
      kernelSeconds += SecondsSince(start);
    }
    if (pieces && last) {
      std::wstring text(ano.data(), wcsnlen(ano.data(), kAnoUnits));
      for (size_t at; (at = text.find(L';')) != std::wstring::npos; text.erase(0, at + 1))
        pieces->push_back(text.substr(0, at));
    }
    if (err) return Fail("CalCompo error" + std::to_string(op) + "-" +
                         std::to_string(pr_[c].RComposant));
    // ok tells which value the branch takes over: 1 copies tv_ to the current, 2 and 3 fill tp_
    // from the current or from tv_, and 4 copies nothing.
    switch (ok) {
      case 1: ai_[b] = tv_[b]; break;
      case 2: tp_[b] = ai_[b]; break;
      case 3: tp_[b] = tv_[b]; break;
      case 4: break;
      default: return Fail("Return Ok error:" + std::to_string(ok));
    }
    ++b;
  }
  return true;
}

// Makes the state just reached the point that Restore returns to. av_ holds the saved current and
// is also lent to the kernel as Am; ai_ is the working copy that Pass fills.
void EngineHarness::Save() {
  for (int b = 0; b < branches_; ++b) {
    tvp_[b] = tv_[b];
    vtp_[b] = tp_[b];
    av_[b] = ai_[b];
  }
  for (int64_t i = 0; i < tp2_.Length(); ++i) vtp2_[i] = tp2_[i];
}

void EngineHarness::Restore() {
  for (int b = 0; b < branches_; ++b) {
    tv_[b] = tvp_[b];
    tp_[b] = vtp_[b];
    ai_[b] = av_[b];
  }
  for (int64_t i = 0; i < tp2_.Length(); ++i) tp2_[i] = vtp2_[i];
}

bool EngineHarness::Run(double endTime, std::vector<HarnessReading>* readings,
                        std::vector<std::wstring>* pieces) {
  auto newton = Kernel<NewtonFn>("Newton");
  for (;;) {
    vta_ = params[param::kAmbient];
    const int32_t ni = CeilToInt32(params[param::kNewtonMax]);
    ib_ = 1;
    t_ = dt_ / param::kDisplayStepsPerSpan;
    int32_t i5 = 0;
    while (i5 < ib_) {
      const int32_t maxPt = CeilToInt32(params[param::kSubStepMax]);
      for (int32_t n = 1; n <= ni; ++n) {
        FillBlock();
        blk_.Err = false;
        blk_.Ni = n;
        {
          BoundedLock lock(mutex_);
          if (!lock.Held()) return Fail(LockNotFree());
          const BenchClock::time_point start = BenchClock::now();
          if (newton(&blk_)) blk_.Err = true;
          kernelSeconds += SecondsSince(start);
        }
        ++newtonCalls;
        if (!blk_.Err) break;
      }
      if (blk_.Err) {
        // Newton used up its calls, so the whole display step starts again from the saved state
        // with twice the sub-steps. For a 1 s step ending at 5 s, ib_ 2 gives t_ 0.5 and a first
        // sub-step at 4.5; ib_ 4 gives 0.25 and 4.25.
        ib_ *= 2;
        ++refinements;
        if (ib_ > maxPt) return Fail("Number of points reached");
        i5 = 0;
        t_ = dt_ / (ib_ * param::kDisplayStepsPerSpan);
        dxt_ = dxt2_ - t_ * (ib_ - 1);
        Restore();
        continue;
      }
      const bool last = i5 + 1 == ib_;
      if (!Pass(5, last, pieces) || !Pass(6, last, pieces)) return false;
      ++i5;
      dxt_ += t_;
    }
    Save();
    // dxt_ is already one sub-step too far here, so the reading takes its time from dxt2_.
    HarnessReading reading{dxt2_, vtp2_[circuit_.thermometer], {}, {}};
    for (const int t : circuit_.thermometers) reading.thermometers.push_back(vtp2_[t]);
    const auto stateError = Kernel<ref::KernelStateErrorFn>("KernelStateError");
    for (const NetThermometer& t : net_.thermometers) {
      double e = -1;
      if (!stateError || !stateError(blk_.A, blk_.Vm, BranchOf(t.target), &e)) e = -1;
      reading.errors.push_back(e);
    }
    readings->push_back(reading);
    dxt2_ += dt_ / param::kDisplayStepsPerSpan;
    dxt_ = dxt2_;
    // Tested after the advance: with 0.5 s steps and an end of 2, the reading at 2 is kept and 2.5
    // ends the run.
    if (dxt2_ > endTime) return true;
  }
}

// An unknown name throws; an element with both pins on one node gives kNotBranch, which Voltage
// and Current see as negative and turn into 0.
int EngineHarness::BranchOf(const std::string& element) const {
  const int s = circuit_.index.at(element);
  const int16_t b = pr_[aiRi_[s]].Indice;
  return b;
}

double EngineHarness::Voltage(const std::string& element) const {
  const int b = BranchOf(element);
  return b < 0 ? 0.0 : tv_[b];
}

double EngineHarness::Current(const std::string& element) const {
  const int b = BranchOf(element);
  return b < 0 ? 0.0 : av_[b];
}

double EngineHarness::NodeVoltage(const std::string& node) const {
  // Potentials from the branch voltages, walking out from the ground.
  std::vector<double> u(l_ + 1, 0.0);
  std::vector<bool> known(l_ + 1, false);
  known[0] = true;
  // Sweeps the branches until a round finds nothing new, since a branch can come before the one
  // that reaches its nodes. A branch voltage is first node minus second: 12 V at the first and 3 V
  // across give 9 V at the second. Nodes not reached stay at 0.
  for (bool more = true; more;) {
    more = false;
    for (int64_t c = 0; c <= jn_; ++c) {
      if (gest_[c].ZeroPot) continue;
      const int a = gest_[c].Sommet[0], z = gest_[c].Sommet[1];
      const double v = tv_[pr_[c].Indice];
      if (known[a] && !known[z]) u[z] = u[a] - v, known[z] = more = true;
      else if (known[z] && !known[a]) u[a] = u[z] + v, known[a] = more = true;
    }
  }
  return u.at(nodeNumber_.at(IsGroundNode(node) ? "0" : node));
}

std::vector<std::string> EngineHarness::Nodes() const {
  std::vector<std::string> r;
  for (const auto& [name, n] : nodeNumber_)
    if (n != 0) r.push_back(name);
  return r;
}
