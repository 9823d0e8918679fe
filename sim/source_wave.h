// A source's value in time, as the netlist reader writes it into the
// source's ADonDll and the source modules read it back: a constant, a
// pulse, a sine or a piecewise-linear wave, every default already resolved
// (the reader knows the run's display step and end time, the modules do not).
// Entry 0 of ADonDll stays the main value (the wave at t = 0), so that the
// operating point and every reader of entry 0 see what they always saw.
#pragma once

#include <cmath>
#include <cstdint>

namespace ref {

// ADonDll holds 40 doubles; the wave takes entries 4 to 39.
inline constexpr int kDonDllDoubles = 40;
inline constexpr int kWaveKind = 4;
inline constexpr int kWaveFirst = 5;

namespace wave {
inline constexpr double kConstant = 0;
inline constexpr double kPulse = 1;
inline constexpr double kSine = 2;
inline constexpr double kPwl = 3;
}  // namespace wave

// Pulse: entries from kWaveFirst.
namespace pulse {
inline constexpr int kV1 = 0, kV2 = 1, kTd = 2, kTr = 3, kTf = 4, kPw = 5, kPer = 6,
                     kCount = 7;  // pulses; 0: no end
}  // namespace pulse
// Sine: VO + VA e^(-THETA (t - TD)) sin(2 pi FREQ (t - TD) + PHASE) from TD on.
namespace sine {
inline constexpr int kVo = 0, kVa = 1, kFreq = 2, kTd = 3, kTheta = 4, kPhaseDeg = 5;
}  // namespace sine
// PWL: the point count, the delay, where the repetition starts (-1: none),
// then (t, v) pairs.
namespace pwl {
inline constexpr int kCount = 0, kTd = 1, kRepeat = 2, kPoints = 3;
inline constexpr int kMostPoints = (kDonDllDoubles - kWaveFirst - kPoints) / 2;  // 16
}  // namespace pwl

// The wave as a view on the doubles of ADonDll.
class SourceWave {
 public:
  explicit SourceWave(const double* donDll) : d_(donDll) {}

  bool Varies() const { return d_[kWaveKind] != wave::kConstant; }

  double Value(double t) const {
    const double* p = d_ + kWaveFirst;
    if (d_[kWaveKind] == wave::kPulse) {
      const double td = p[pulse::kTd], per = p[pulse::kPer];
      if (t < td) return p[pulse::kV1];
      double n = std::floor((t - td) / per);
      if (p[pulse::kCount] > 0 && n >= p[pulse::kCount]) return p[pulse::kV1];
      const double tt = (t - td) - n * per;
      const double v1 = p[pulse::kV1], v2 = p[pulse::kV2];
      const double tr = p[pulse::kTr], pw = p[pulse::kPw], tf = p[pulse::kTf];
      if (tt < tr) return v1 + (v2 - v1) * tt / tr;
      if (tt < tr + pw) return v2;
      if (tt < tr + pw + tf) return v2 + (v1 - v2) * (tt - tr - pw) / tf;
      return v1;
    }
    if (d_[kWaveKind] == wave::kSine) {
      const double phase = p[sine::kPhaseDeg] * kPi / 180;
      const double va = p[sine::kVa];
      if (t <= p[sine::kTd]) return p[sine::kVo] + va * std::sin(phase);
      const double tt = t - p[sine::kTd];
      return p[sine::kVo] +
             va * std::exp(-p[sine::kTheta] * tt) * std::sin(2 * kPi * p[sine::kFreq] * tt + phase);
    }
    if (d_[kWaveKind] == wave::kPwl) return PwlAt(Local(t));
    return d_[0];
  }

  // The first corner of the wave strictly after t (a pulse's four corners,
  // a PWL point, a sine's start), or HUGE_VAL when none follows.
  double NextCorner(double t) const {
    const double* p = d_ + kWaveFirst;
    if (d_[kWaveKind] == wave::kPulse) {
      const double td = p[pulse::kTd], per = p[pulse::kPer];
      if (t < td) return td;
      const double n = std::floor((t - td) / per);
      const double corners[] = {0, p[pulse::kTr], p[pulse::kTr] + p[pulse::kPw],
                                p[pulse::kTr] + p[pulse::kPw] + p[pulse::kTf], per};
      for (double k = n; k <= n + 1; ++k) {
        if (p[pulse::kCount] > 0 && k >= p[pulse::kCount]) return HUGE_VAL;
        for (double c : corners) {
          // A corner beyond the period is cut by the next period's start.
          if (c > per) continue;
          const double at = td + k * per + c;
          if (at > t) return at;
        }
      }
      return HUGE_VAL;
    }
    if (d_[kWaveKind] == wave::kSine) return t < p[sine::kTd] ? p[sine::kTd] : HUGE_VAL;
    if (d_[kWaveKind] == wave::kPwl) return PwlNext(t);
    return HUGE_VAL;
  }

  // The longest internal step that still follows the wave near t: a share
  // of a sine's period; 0 where the corners are enough.
  double LongestStep(double t) const {
    const double* p = d_ + kWaveFirst;
    if (d_[kWaveKind] == wave::kSine && t >= p[sine::kTd] && p[sine::kFreq] > 0 && p[sine::kVa] != 0)
      return kStepsPerPeriod > 0 ? 1 / (p[sine::kFreq] * kStepsPerPeriod) : 0;
    return 0;
  }

  // Internal steps a sine's period takes at least: below this the error
  // estimate of a step could alias the wave.
  static constexpr double kStepsPerPeriod = 16;

 private:
  static constexpr double kPi = 3.14159265358979323846;

  int Points() const { return static_cast<int>(d_[kWaveFirst + pwl::kCount]); }
  double Tp(int k) const { return d_[kWaveFirst + pwl::kPoints + 2 * k]; }
  double Vp(int k) const { return d_[kWaveFirst + pwl::kPoints + 2 * k + 1]; }
  double Repeat() const { return d_[kWaveFirst + pwl::kRepeat]; }
  double Delay() const { return d_[kWaveFirst + pwl::kTd]; }

  // The time on the wave's own points: the delay taken off, a repetition
  // folded back onto [r, last point).
  double Local(double t) const {
    const int n = Points();
    double tt = t - Delay();
    const double last = Tp(n - 1), r = Repeat();
    if (r >= 0 && r < last && tt >= last) tt = r + std::fmod(tt - last, last - r);
    return tt;
  }

  double PwlAt(double tt) const {
    const int n = Points();
    if (n < 1) return d_[0];
    if (tt < Tp(0)) return Vp(0);
    for (int k = 1; k < n; ++k)
      if (tt < Tp(k)) {
        const double span = Tp(k) - Tp(k - 1);
        return span > 0 ? Vp(k - 1) + (Vp(k) - Vp(k - 1)) * (tt - Tp(k - 1)) / span : Vp(k);
      }
    return Vp(n - 1);
  }

  double PwlNext(double t) const {
    const int n = Points();
    if (n < 1) return HUGE_VAL;
    const double td = Delay(), last = Tp(n - 1), r = Repeat();
    const double tt = t - td;
    if (!(r >= 0 && r < last) || tt < last) {
      for (int k = 0; k < n; ++k)
        if (Tp(k) > tt) return td + Tp(k);
      if (!(r >= 0 && r < last)) return HUGE_VAL;
    }
    // Inside repetition m (m >= 0), which runs over [last + m P, last + (m+1) P).
    const double period = last - r;
    const double m = std::floor((tt - last) / period);
    for (double k = m; k <= m + 1; ++k) {
      const double base = td + last + k * period;
      for (int j = 0; j < n; ++j) {
        if (Tp(j) < r) continue;
        const double at = base + (Tp(j) - r);
        if (at > t) return at;
      }
    }
    return HUGE_VAL;
  }

  const double* d_;
};

}  // namespace ref
