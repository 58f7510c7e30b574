// Checks what multimin_demo left in its output file against values derived here: the minima of
// the valleys and of the comparison problems (closed forms), the eigenpairs through the
// characteristic polynomial, the Gill-Murray steps from the pivot rule, the logarithmic minimum
// by bisection, the batch reactor by the closed-form solution of its linear ODE, and the
// reactor cost by composite Simpson quadratures. The "Seconds" line is not read.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "example_check.h"

namespace {

using Vector = std::vector<double>;

// Used both by the comparison problems' objectives and to build the Example 3.1 starting value.
double Square(double v) { return v * v; }

// The number printed after `label` at or after *from; *from moves past it. NaN when missing.
double NumberAfter(ExampleCheck &check, const std::string &text, const std::string &label,
                   size_t *from) {
  // The search starts at *from, so labels that repeat in the file are read in order. "%n" counts
  // the characters the number took, so *from ends just past the digits. On a miss the failure is
  // recorded, *from is left unchanged and NaN is returned.
  const size_t at = text.find(label, *from);
  double value = NAN;
  int used = 0;
  const bool found = at != std::string::npos &&
                     std::sscanf(text.c_str() + at + label.size(), "%lf%n", &value, &used) == 1;
  check.Check(found, "no number after \"" + label + "\"");
  if (found) *from = at + label.size() + used;
  return value;
}

void CheckNear(ExampleCheck &check, double actual, double expected, double tolerance,
               const std::string &what) {
  check.CheckClose({actual}, {expected}, tolerance, what);
}

// The maximum of a unimodal function on [a, b] by golden section; returns its abscissa.
double GoldenMaximum(const std::function<double(double)> &f, double a, double b) {
  const double r = (std::sqrt(5.) - 1.) / 2.;
  // Stops after 200 steps, or once the bracket is narrower than 1e-13 relative to 1 + |a|,
  // whichever comes first.
  for (int i = 0; i < 200 && b - a > 1e-13 * (1 + std::fabs(a)); ++i) {
    // c and d split [a, b] at 0.382 and 0.618 of its width. The side whose interior point has the
    // smaller value is dropped, so a unimodal maximum stays inside the bracket. Both points are
    // evaluated on every step.
    const double c = b - r * (b - a), d = a + r * (b - a);
    if (f(c) > f(d))
      b = d;
    else
      a = c;
  }
  return (a + b) / 2;
}

// y2(t) of the batch reactor at temperature T: y' = M y with M = [[-a, b], [a, -(b + c + e)]],
// y(0) = (50, 5), through the eigenvalues of M.
double BatchY2(double t, double T) {
  // The rates a and b, and the sum s of b with the two other rates, all grow exponentially with D
  // = T - 500. At T = 500 they are a = 2, b = 1 and s = 1.8.
  const double D = T - 500;
  const double a = 2 * std::exp(0.2 * D), b = std::exp(0.05 * D);
  const double s = b + 0.2 * std::exp(0.3 * D) + 0.6 * std::exp(0.1 * D);
  // These are the trace and determinant of M: det = (-a)(-s) - b a. The eigenvalues l1 and l2 then
  // come from the quadratic formula.
  const double trace = -a - s, det = a * s - a * b;
  const double root = std::sqrt(trace * trace / 4 - det);
  const double l1 = trace / 2 + root, l2 = trace / 2 - root;
  // row2(l) is the second component of (M - l I) y0. With the division by l1 - l2 this makes y2(0)
  // = (5 l1 - 5 l2) / (l1 - l2) = 5, matching y(0).
  auto row2 = [&](double l) { return a * 50 + (-s - l) * 5; };
  return (std::exp(l1 * t) * row2(l2) - std::exp(l2 * t) * row2(l1)) / (l1 - l2);
}

// Composite Simpson rule with n (even) intervals.
double Simpson(const std::function<double(double)> &g, double a, double b, int n) {
  // n must be even for the 1, 4, 2, ..., 4, 1 weights to close. For n = 2 this is h/3 (g(a) + 4
  // g(a + h) + g(b)).
  const double h = (b - a) / n;
  double sum = g(a) + g(b);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * g(a + i * h);
  return sum * h / 3;
}

double ReactorCost(const Vector &x) {
  // Reads x[0] to x[5], so x needs at least six entries. x[3] is a divisor and must not be zero.
  const double a = x[2] * x[4] / x[3], b = x[1] * x[3], c = x[4] * (x[2] + x[5]) / x[3];
  const double d = x[3] * (x[1] + c - a);
  auto integral = [](double s0, double from, double to) {
    auto g = [s0](double z) {
      const double w = 1 + 0.311 * (s0 + z), u = 3.46 - 0.5 * z, v = 32.01 - 0.5 * z;
      const double q = std::sqrt(2.5 - z);
      const double r1 = std::exp(12.07 - 50 / w) * q * u / std::pow(v, 1.5);
      const double r2 = std::exp(22.75 - 86.45 / w) * z * std::sqrt(u) / (v * q);
      return 1 / (3.6e6 * (r1 - r2));
    };
    // 4000 intervals per integral. Each ReactorCost call therefore evaluates g about 12000 times.
    return Simpson(g, from, to, 4000);
  };
  const double i1 = integral(d - b, b, x[0]), i2 = integral(c - a, a, x[1]);
  const double i3 = integral(x[5], 0, x[2]);
  // Negated, so a minimizer of this cost maximizes the bracketed sum.
  return -((x[0] - b - i1 / 32) + x[3] * (x[1] - a - i2 / 32) + x[4] * (x[2] - i3 / 32) -
           0.15 * x[4] * x[5]);
}

// The coefficients c0..c4 of det(lambda I - A) by Faddeev-LeVerrier.
Vector CharacteristicPolynomial(const std::vector<Vector> &A) {
  const int n = 4;
  // M starts at zero, so the first pass gives M = A·0 + c4 I = I. That step yields c3 = -trace(A).
  std::vector<Vector> M(n, Vector(n, 0)), AM(n, Vector(n, 0));
  Vector c(n + 1, 0);
  c[n] = 1;
  for (int k = 1; k <= n; ++k) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double s = 0;
        for (int l = 0; l < n; ++l) s += A[i][l] * M[l][j];
        AM[i][j] = s + (i == j ? c[n - k + 1] : 0);
      }
    M = AM;
    double trace = 0;
    for (int i = 0; i < n; ++i) {
      double s = 0;
      for (int l = 0; l < n; ++l) s += A[i][l] * M[l][i];
      trace += s;
    }
    // c[n-k] = -trace(A M_k) / k. The coefficients come out from c3 down to c0, in ascending-power
    // layout with c[4] = 1.
    c[n - k] = -trace / k;
  }
  return c;
}

// at is taken by value, so this walk over e1..e4 does not move the caller's position.
void CheckEigenpairs(ExampleCheck &check, const std::string &text, size_t at) {
  const std::vector<Vector> A = {{10, -7, 1, -5}, {-7, 2, 1, 4}, {1, 1, 3, 4}, {-5, 4, 4, 2}};
  const Vector c = CharacteristicPolynomial(A);
  for (int i = 1; i <= 4; ++i) {
    const std::string label = "\ne" + std::to_string(i) + ":";
    double lambda = NumberAfter(check, text, label, &at);
    Vector v(4, NAN);
    int used = 0;
    for (int j = 0; j < 4; ++j) {
      // The four components follow the eigenvalue on its line. A component that cannot be parsed
      // stays NaN, which then fails the checks below.
      if (std::sscanf(text.c_str() + at, "%lf%n", &v[j], &used) == 1) at += used;
    }
    double root = lambda;
    for (int k = 0; k < 50; ++k) {
      double p = 0, dp = 0;
      // This is Horner's scheme, evaluating p and its derivative dp together from c4 down to c0.
      // Newton's step then refines the printed eigenvalue to a root of the polynomial.
      for (int m = 4; m >= 0; --m) dp = dp * root + p, p = p * root + c[m];
      root -= p / dp;
    }
    // Printed with four digits.
    check.Check(std::fabs(lambda - root) <= 1e-3 * std::fabs(root), label + " eigenvalue");
    double norm = 0, residual = 0;
    for (int r = 0; r < 4; ++r) {
      // s builds the r-th entry of (A - root I) v. residual is the squared norm of that vector,
      // and norm is the squared length of v.
      double s = -root * v[r];
      for (int l = 0; l < 4; ++l) s += A[r][l] * v[l];
      residual += s * s;
      norm += v[r] * v[r];
    }
    CheckNear(check, norm, 1, 2e-3, label + " unit eigenvector");
    check.Check(std::sqrt(residual) < 0.02, label + " eigenvector residual");
  }
}

double SaddleF(const Vector &x) { return x[0] * x[1] - x[0] + 2 * x[1]; }

// Pivots of [[0, 1], [1, 0]] at or below 0.001 (no diagonal element is nonzero) are raised to
// it: E = diag(0.001, 1000.001), and the corrected matrix gives the steps.
void CheckGillMurray(ExampleCheck &check, const std::string &text, size_t at) {
  // c2 = 0.001 + (1/c1)^2 c1 = 1000.001. The corrected matrix [[c1, 1], [1, c2]] then has det =
  // 1.000001 - 1 = 1e-6.
  const double c1 = 0.001, c2 = 0.001 - (0 - 1 / c1 * 1 / c1 * c1);
  const double a11 = c1, a22 = c2, det = a11 * a22 - 1;
  // Cramer's rule on the corrected 2 x 2 matrix.
  auto solve = [&](const Vector &b) {
    return Vector{(b[0] * a22 - b[1]) / det, (a11 * b[1] - b[0]) / det};
  };
  Vector xi = {1, 1};
  // The right side is minus the gradient (x2 - 1, x1 + 2) of SaddleF. At (1, 1) this is (0, -3),
  // so d = (3, -0.003) / 1e-6 = (3e6, -3000).
  Vector d = solve({1 - xi[1], -2 - xi[0]});
  check.CheckClose(check.VectorAfter(text, "Newton Correction d from 1.,1.", &at), d, 1e-9,
                   "Example 3.3: first correction");
  check.Check(text.find("\nNewton Correction Modified By Gill-Murray", at) != std::string::npos,
              "Example 3.3: modified correction");
  // Only 1e-4 of d is taken: (1, 1) moves to (301, 0.7).
  Vector xi1 = {xi[0] + 1e-4 * d[0], xi[1] + 1e-4 * d[1]};
  check.CheckClose(check.VectorAfter(text, "xi1 = xi + .0001d", &at), xi1, 1e-9,
                   "Example 3.3: first step");
  CheckNear(check, NumberAfter(check, text, "\nFi ", &at), SaddleF(xi), 1e-6, "Example 3.3 Fi");
  CheckNear(check, NumberAfter(check, text, " Fi1 ", &at), SaddleF(xi1), 1e-6, "Example 3.3 Fi1");

  // At (-2, 1) the gradient of SaddleF is zero, so the printed Newton correction must be exactly
  // (0, 0).
  check.CheckClose(check.VectorAfter(text, "Newton Correction d from -2.,1.", &at), {0, 0}, 0,
                   "Example 3.3: correction at the saddle");
  check.Check(text.find("\nSaddle point!!", at) != std::string::npos, "Example 3.3: saddle");
  check.CheckClose(check.VectorAfter(text, "Diagonal Corrections c", &at), {c1, c2}, 1e-12,
                   "Example 3.3: corrections");
  // L^T d = e2 with l21 = 1 / c1.
  const Vector curvature = {-1 / c1, 1};
  check.CheckClose(check.VectorAfter(text, "Negative curvature", &at), curvature, 1e-9,
                   "Example 3.3: negative curvature");
  xi = {-2, 1};
  // The step goes along the negative-curvature direction, from (-2, 1) to (-1002, 2). SaddleF
  // falls from 2 to -998 along it.
  xi1 = {xi[0] + curvature[0], xi[1] + curvature[1]};
  check.CheckClose(check.VectorAfter(text, "xi1", &at), xi1, 1e-9, "Example 3.3: saddle step");
  CheckNear(check, NumberAfter(check, text, "\nFi ", &at), SaddleF(xi), 1e-6, "Example 3.3 Fi");
  CheckNear(check, NumberAfter(check, text, " Fi1 ", &at), SaddleF(xi1), 1e-6, "Example 3.3 Fi1");
}

// A "Results" print-out of the simplex or quasi-Newton minimizer: its point and value.
struct Outcome {
  Vector x;
  double f;
};

// The title is searched as a whole line. The xMin vector is read before the value, following their
// order in the print-out.
Outcome SimplexOutcome(ExampleCheck &check, const std::string &text, const std::string &title,
                       size_t *at) {
  *at = text.find("\n" + title + "\n", *at);
  check.Check(*at != std::string::npos, "no print-out \"" + title + "\"");
  Outcome o;
  o.x = check.VectorAfter(text, "xMin", at);
  o.f = NumberAfter(check, text, "\nFunction QorMinimum Value ", at);
  return o;
}

Outcome RobustOutcome(ExampleCheck &check, const std::string &text, size_t *at) {
  Outcome o;
  // In this print-out the value precedes "xMin QorVector", so it is read first. at only moves
  // forward.
  o.f = NumberAfter(check, text, "\nFunction QorMinimum Value ", at);
  o.x = check.VectorAfter(text, "xMin QorVector", at);
  return o;
}

struct Problem {
  // The minimum is NaN for problem 7 and has a placeholder for problem 2 until CompleteProblems
  // sets both. Problem 2's f is empty until then, so CompleteProblems must run before any f is
  // called.
  double minimum;
  std::function<double(const Vector &)> f;
  Vector start;
};

std::vector<Problem> ComparisonProblems() {
  const double l20 = std::log(20.);
  return {
      {2.5,
       [](const Vector &x) {
         // Problem 1 is stationary where 2 x1 + 2 x2 + 1 = 0 and 2 x1 + 4 x2 + 2 = 0. That gives
         // (0, -0.5) and the value 3 - 1 + 0.5 = 2.5.
         return 2 * x[1] + x[0] + 3 + x[0] * x[0] + 2 * x[1] * x[1] + 2 * x[0] * x[1];
       },
       {1, 1}},
      {std::exp(20 * (-l20 / 20)) + Square(0) - (3 - l20 / 20) + 3, nullptr, {0, -1}},
      {0,
       [](const Vector &x) { return std::pow(x[1], 4) + Square(std::pow(x[0], 4) - 3); },
       {0.01, 100}},
      {0,
       [](const Vector &x) { return 3 * Square(x[1] - x[0] * x[0]) + Square(1 - x[0]); },
       {-1.2, 1}},
      {0,
       [](const Vector &x) { return 100 * Square(x[1] - x[0] * x[0]) + Square(1 - x[0]); },
       {-1.2, 1}},
      {0,
       [](const Vector &x) { return 1e8 * Square(x[1] - std::pow(x[0], 3)) + Square(1 - x[0]); },
       {-1.2, 1}},
      {NAN,
       [](const Vector &x) { return std::pow(x[0], 4) - 3 * x[0] * x[1] + Square(x[1] + 2); },
       {0, 0}},
      {0,
       [](const Vector &x) {
         return 5e6 * Square(std::pow(x[0], 3) - 4 * x[0] - x[1]) + Square(x[0] - 3);
       },
       {-3.5, -15}},
      {0,
       [](const Vector &x) {
         return 100 * Square(x[1] - x[0] * x[0]) +
                500 * Square(x[2] - x[0] * x[0] - x[1] * x[1] + 1) + Square(1 - x[0]);
       },
       {-2, -4, -6}},
      {0,
       [](const Vector &x) {
         return 100 * Square(x[1] - x[0] * x[0]) + Square(1 - x[0]) +
                90 * Square(x[3] - x[2] * x[2]) + Square(1 - x[2]) +
                10.1 * (Square(x[3] - 1) + Square(x[1] - 1));
       },
       {0.1, 0.1, 0.1, 0.1}},
      {0,
       [](const Vector &x) {
         return 5 * Square(x[2] - x[3]) + Square(x[0] - 10 * x[1]) + std::pow(x[1] - 2 * x[2], 4) +
                std::pow(x[0] - x[3], 4);
       },
       {3, -1, 0, 1}},
      {0,
       [](const Vector &x) {
         double s = 0;
         for (int i = 1; i < 10; ++i)
           s += 0.01 * std::pow(10., i + 1) * Square(x[i] - x[i - 1] * x[i - 1]) +
                Square(1 - x[i - 1]);
         return s;
       },
       Vector(10, 0)},
  };
}

// Problem 2 at its minimum: 20 (x2 - x1) = -ln 20 with x1 = 3 makes both terms stationary.
// Problem 7: x2 = 1.5 x1 - 2 from the second equation, then 4 x1^3 - 4.5 x1 + 6 = 0.
void CompleteProblems(std::vector<Problem> *problems) {
  (*problems)[1].f = [](const Vector &x) {
    return std::exp(20 * (x[1] - x[0])) + Square(0.01 * (x[0] - 3)) - x[1] + x[0];
  };
  (*problems)[1].minimum = (1 + std::log(20.)) / 20;
  double x1 = -1.5;
  // This is Newton's method from x1 = -1.5 on 4 x1^3 - 4.5 x1 + 6, run for a fixed 60 steps.
  for (int k = 0; k < 60; ++k) x1 -= (4 * x1 * x1 * x1 - 4.5 * x1 + 6) / (12 * x1 * x1 - 4.5);
  (*problems)[6].minimum = (*problems)[6].f({x1, 1.5 * x1 - 2});
}

void CheckTable(ExampleCheck &check, const std::string &text, size_t at) {
  std::vector<Problem> problems = ComparisonProblems();
  CompleteProblems(&problems);
  check.Check(text.find("\n No. n.v       Simplex            Robust        Quasi Newton", at) !=
                  std::string::npos,
              "Example 3.10: header");
  // Where a method is known to stop short: the simplex on 8 and 12, quasi-Newton on 6, 8, 12.
  const std::vector<std::pair<int, int>> short_of_minimum = {
      {0, 8}, {0, 12}, {2, 6}, {2, 8}, {2, 12}};
  for (int k = 1; k <= 12; ++k) {
    const Problem &p = problems[k - 1];
    const std::string label = "Example 3.10 problem " + std::to_string(k);
    char row[32];
    // Each table row starts with the problem number and the number of variables, both width 2,
    // which pins the row to its problem. Six numbers follow: the iterations and the value for each
    // of the three methods.
    std::snprintf(row, sizeof row, "\n %2d %2d ", k, static_cast<int>(p.start.size()));
    const size_t r = text.find(row, at);
    int iterations[3] = {0, 0, 0};
    double value[3] = {NAN, NAN, NAN};
    check.Check(r != std::string::npos &&
                    std::sscanf(text.c_str() + r + std::string(row).size(), "%d %lf %d %lf %d %lf",
                                &iterations[0], &value[0], &iterations[1], &value[1],
                                &iterations[2], &value[2]) == 6,
                label + ": row");
    // The next problem's row is searched after this one.
    if (r != std::string::npos) at = r + 1;
    const double start = p.f(p.start);
    for (int m = 0; m < 3; ++m) {
      const std::string what = label + " method " + std::to_string(m + 1);
      check.Check(iterations[m] > 0, what + ": iterations");
      // One printed digit: 5% of the value, or 1e-9 about a minimum of 0.
      check.Check(value[m] >= p.minimum - 0.05 * std::fabs(p.minimum) - 1e-12, what + ": below");
      bool stopsShort = false;
      // The pairs are (method index from 0, problem number). Method 0 is the simplex column and
      // method 2 the quasi-Newton column.
      for (const auto &s : short_of_minimum) stopsShort |= s.first == m && s.second == k;
      if (stopsShort)
        check.Check(value[m] < start, what + ": no descent");
      else
        check.Check(std::fabs(value[m] - p.minimum) <= 0.05 * std::fabs(p.minimum) + 1e-9,
                    what + ": minimum");
    }
  }
}

}  // namespace

int main() {
  ExampleCheck check("multimin_demo");
  std::string text;
  if (!check.Read("QorFile.txt", &text)) return 1;
  const Vector one2 = {1, 1};

  // Example 3.1 must come first in the file.
  size_t at = text.find("\n\n\n* Example 3.1 *");
  check.Check(at == 0, "output does not start with Example 3.1");
  // The valley objective at its start, used as the bar the simplex must get below.
  const double valleyStart = 10000 * Square(1.5 - 2000 / (std::exp(4.) + 1)) + Square(-2 - 1.1);
  Outcome s = SimplexOutcome(check, text, "s", &at);
  check.Check(s.f < valleyStart, "Example 3.1: no descent of the simplex");
  Outcome r = RobustOutcome(check, text, &at);
  check.CheckClose(r.x, {1.1, 2000 / (std::exp(1.21) + 1)}, 1e-7, "Example 3.1 robust");
  check.Check(r.f < 1e-10, "Example 3.1: robust minimum");

  at = text.find("\n\n\n* Example 3.2 *\nEigenvalues and Eigenvectors");
  check.Check(at != std::string::npos, "no Example 3.2");
  CheckEigenpairs(check, text, at);

  at = text.find("\n\n\n* Example 3.3 *\nGill_Murray");
  check.Check(at != std::string::npos, "no Example 3.3");
  CheckGillMurray(check, text, at);

  at = text.find("\n\n\n* Example 3.4 *");
  for (int i = 0; i < 3; ++i) {
    Outcome q = SimplexOutcome(check, text, "Results", &at);
    check.CheckClose(q.x, one2, 1e-6, "Example 3.4 run " + std::to_string(i + 1));
    check.Check(q.f < 1e-10, "Example 3.4: minimum");
  }
  at = text.find("\n\n\n* Example 3.5 *");
  Outcome first = SimplexOutcome(check, text, "Results", &at);
  Outcome second = SimplexOutcome(check, text, "Results", &at);
  check.CheckClose(first.x, one2, 1e-4, "Example 3.5");
  check.Check(first.f < 1e-8, "Example 3.5: minimum");
  // The set-up and constructor runs must print identical results, compared exactly.
  check.Check(first.x == second.x && first.f == second.f,
              "Example 3.5: set-up and constructor differ");

  at = text.find("\n\n\n* Example 3.6 *");
  // On the minimum both absolute values vanish: x2 = 0.4 - 0.5 x1 and the logarithmic term is 0.
  auto h = [](double x1) {
    return x1 / (1 - x1) - 5 * std::log(0.4 * (1 - x1) / (0.4 - 0.5 * x1)) + 4.45977;
  };
  double lo = 0, hi = 0.8 - 1e-12;
  // h > 0 moves lo up, so the bracket closes on h's sign change. It starts just below 0.8, where
  // 0.4 - 0.5 x1 reaches zero.
  for (int k = 0; k < 200; ++k) (h((lo + hi) / 2) > 0 ? lo : hi) = (lo + hi) / 2;
  r = RobustOutcome(check, text, &at);
  check.CheckClose(r.x, {lo, 0.4 - 0.5 * lo}, 1e-6, "Example 3.6 logarithmic");
  check.Check(r.f < 1e-10, "Example 3.6: logarithmic minimum");

  // The simplex results are looked up from a copy of at. The start value is read from at itself,
  // since it lies before those results. at then jumps to the copy.
  size_t batch = at;
  s = SimplexOutcome(check, text, "Batch Results", &batch);
  CheckNear(check, NumberAfter(check, text, "\nFunction Value ", &at), -BatchY2(0.5, 500), 1e-6,
            "Example 3.6: batch reactor start value");
  at = batch;
  // Nested golden sections: the inner one finds the best time in [0, 1] for each T. The outer one
  // finds the T in [480, 540] whose best y2 is largest.
  double bestT = GoldenMaximum(
      [](double T) {
        return BatchY2(GoldenMaximum([T](double t) { return BatchY2(t, T); }, 0, 1), T);
      },
      480, 540);
  const double bestY2 =
      BatchY2(GoldenMaximum([&](double t) { return BatchY2(t, bestT); }, 0, 1), bestT);
  if (s.x.size() == 2)
    CheckNear(check, s.f, -BatchY2(s.x[0], s.x[1]), 1e-6, "Example 3.6: batch value");
  // The simplex minimizes -y2, so its value should match minus the best y2.
  CheckNear(check, s.f, -bestY2, 1e-5, "Example 3.6: batch minimum");

  const Vector reactorStart = {2.2, 2.1, 1.5, 0.6, 0.3, 4.0};
  const Vector upper = {2.465, 2.465, 2.465, 1, 1, 100};
  const double f0 = ReactorCost(reactorStart);
  CheckNear(check, NumberAfter(check, text, "\nObjective Function value in starting point ", &at),
            f0, 1e-8, "reactor cost start value");
  r = RobustOutcome(check, text, &at);
  check.Check(r.f < f0, "reactor cost: no descent");
  bool inside = r.x.size() == 6;
  // Each of the six coordinates must lie between 0 and the upper bound at the same index.
  for (size_t i = 0; inside && i < 6; ++i) inside = r.x[i] >= 0 && r.x[i] <= upper[i];
  check.Check(inside, "reactor cost: optimum outside the bounds");
  // ReactorCost is recomputed at the printed optimum, so its printed value must agree with it.
  if (inside) CheckNear(check, r.f, ReactorCost(r.x), 1e-8, "reactor cost at the optimum");

  r = RobustOutcome(check, text, &at);
  check.CheckClose(r.x, {1, 1, 1, 1}, 1e-6, "Wood-type");
  check.Check(r.f < 1e-10, "Wood-type minimum");

  at = text.find("\n\n\n* Example 3.10 *");
  check.Check(at != std::string::npos, "no Example 3.10");
  CheckTable(check, text, at);

  check.Check(text.find("Fatal") == std::string::npos, "a fatal error was written");
  return check.Result();
}
