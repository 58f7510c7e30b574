/*
 * Each equation is written as a residual that is zero at the root searched for. The
 * Beattie-Bridgeman coefficients are folded at compile time, while g1 and g2 stay 0 until main
 * assigns them before the bubble-point search.
 */
#include "problems.h"

#include <cmath>

double g1 = 0, g2 = 0;

namespace {

constexpr double R = 0.08206, A0 = 5.0065, B0 = 0.10476, a = 0.07132, b = 0.07235, c = 660000,
                 T = 273.15, P = 2.0;
constexpr double Beta = R * T * B0 - A0 - R * c / (T * T);
constexpr double Gamma = a * A0 - R * T * B0 * b - R * c * B0 / (T * T);
constexpr double Delta = R * B0 * b * c / (T * T);

const double vesselC = (20. / 50) * std::pow(0.02, -0.5);

}  // namespace

// F1(0) = -1 and F1(10) is about 10, so the sign changes on the interval [0, 10] that root_demo
// uses.
double F1(double t) { return t - std::exp(-t); }

double BeattieBridgeman(double V) {
  // Nested in 1 / V, this is P - R T / V - Beta / V^2 - Gamma / V^3 - Delta / V^4.
  return P - (1 / V) * (R * T + (1 / V) * (Beta + (1 / V) * (Gamma + Delta / V)));
}

double BubblePoint(double T) {
  return (std::pow(10., 8.19659 - 1781.719 / (T + 217.675)) * 0.7 * g2 +
          std::pow(10., 6.95508 - 1345.087 / (T + 219.516)) * 0.3 * g1) /
             760 -
         1;
}

double StationaryVessel(double D) {
  return (5.36 -
          std::sqrt(10 * 9.81 /
                    (9.81 / (vesselC * vesselC) + 2 * 5 * 0.0125 / (9.8596 * std::pow(D, 5))))) /
         5;
}

void OdeSystem(QorVector &y, double, QorVector &f) {
  f[1] = 10 * y[2] * y[3] - 0.4 * y[1];
  f[2] = 0.4 * y[1] - 10 * y[2] * y[3] - 100 * y[2] * y[2];
  f[3] = 100 * y[2] * y[2];
}
