// Classic stiff test problems with their published reference solutions, for tests and
// benchmarks of the ODE solver.
#ifndef ORVANUM_TESTS_STIFF_PROBLEMS_H
#define ORVANUM_TESTS_STIFF_PROBLEMS_H

#include <vector>

#include "orvanum.h"

// Robertson's three-species kinetics; y1 + y2 + y3 stays 1.
inline void Robertson(QorVector &y, double, QorVector &f) {
  f[1] = -0.04 * y[1] + 1e4 * y[2] * y[3];
  f[3] = 3e7 * y[2] * y[2];
  f[2] = -f[1] - f[3];
}

// The eight-component high-irradiance response of plant physiology (HIRES).
inline void Hires(QorVector &y, double, QorVector &f) {
  f[1] = -1.71 * y[1] + 0.43 * y[2] + 8.32 * y[3] + 0.0007;
  f[2] = 1.71 * y[1] - 8.75 * y[2];
  f[3] = -10.03 * y[3] + 0.43 * y[4] + 0.035 * y[5];
  f[4] = 8.32 * y[2] + 1.71 * y[3] - 1.12 * y[4];
  f[5] = -1.745 * y[5] + 0.43 * y[6] + 0.43 * y[7];
  f[6] = -280 * y[6] * y[8] + 0.69 * y[4] + 1.71 * y[5] - 0.43 * y[6] + 0.69 * y[7];
  f[7] = 280 * y[6] * y[8] - 1.81 * y[7];
  f[8] = -f[7];
}

// Van der Pol's oscillator with mu = 1000 in the scaled form (eps = 1e-6); y2 changes sign.
inline void VanDerPol(QorVector &y, double, QorVector &f) {
  f[1] = y[2];
  f[2] = ((1 - y[1] * y[1]) * y[2] - y[1]) / 1e-6;
}

struct QorStiffProblem {
  const char *name;
  QorOdeSystemFunction f;
  std::vector<double> y0;
  double tEnd;
  std::vector<double> reference;
};

// HIRES to t = 321.8122 and Van der Pol from (2, 0) to t = 2.
inline const std::vector<QorStiffProblem> &PublishedStiffProblems() {
  static const std::vector<QorStiffProblem> problems = {
      {"HIRES",
       Hires,
       {1, 0, 0, 0, 0, 0, 0, 0.0057},
       321.8122,
       {0.7371312573325668e-3, 0.1442485726316185e-3, 0.5888729740967575e-4, 0.1175651343283149e-2,
        0.2386356198831331e-2, 0.6238968252742796e-2, 0.2849998395185769e-2,
        0.2850001604814231e-2}},
      {"Van der Pol", VanDerPol, {2, 0}, 2, {0.1706167732170483e1, -0.8928097010247975e0}},
  };
  return problems;
}

// Robertson's kinetics to t = 4e10: the reference at t = 1e11 scaled by 1e11 / 4e10, as y1 and
// y2 fall as 1 / t there.
inline QorStiffProblem RobertsonProblem() {
  return {"Robertson",
          Robertson,
          {1, 0, 0},
          4e10,
          {2.5 * 2.083340149701255e-08, 2.5 * 8.333360770334713e-14, 1}};
}

inline QorVector ToQorVector(const std::vector<double> &values) {
  QorVector v(static_cast<int>(values.size()));
  for (int i = 1; i <= v.Size(); ++i) v[i] = values[i - 1];
  return v;
}

#endif
