// Checks what monomin_demo left in its output file: the Fibonacci figures from the Fibonacci
// numbers, the golden-section search against the shrink factor 1 / tau^19 and the minimum of
// Problem 3, every minimizer's result against the zero of the derivative found here by
// bisection (t + 10 / t² has its minimum 1.5 t at t = 20^(1/3)), and the two ODE maxima against
// a classical Runge-Kutta integration with the zero of the component's derivative bisected.
#include <cmath>
#include <string>
#include <vector>

#include "example_check.h"

namespace {

using Vector = std::vector<double>;
using Rhs = std::function<Vector(const Vector &)>;

ExampleCheck check("monomin_demo");

struct Result {
  double tSolution, fSolution;
};

// The result printed under the title at or after `at`; its cause must be the interval test or
// a constant function.
Result ResultAfter(const std::string &text, const std::string &title, size_t *at) {
  *at = text.find("\n" + title + "\nNumber of iterations", *at);
  check.Check(*at != std::string::npos, "no result titled " + title);
  if (*at == std::string::npos) return {NAN, NAN};
  Result r;
  r.tSolution = check.NumberAfter(text, "tSolution = ", at);
  r.fSolution = check.NumberAfter(text, "fSolution = ", at);
  const size_t cause = text.find("Cause of exit:\n", *at);
  auto causeIs = [&](const std::string &start) {
    return cause != std::string::npos && text.compare(cause + 15, start.size(), start) == 0;
  };
  check.Check(causeIs("(tRight - tLeft)") || causeIs("The Function is constant"),
              title + ": not ended by the interval test or a constant function");
  return r;
}

void CheckMinimum(const Result &r, double tExpected, double fExpected, const std::string &what) {
  check.CheckClose({r.tSolution}, {tExpected}, 1e-7, what + " tSolution");
  check.CheckClose({r.fSolution}, {fExpected}, 1e-13, what + " fSolution");
}

void CheckFibonacci(const std::string &text, size_t *at) {
  // F(1) = F(2) = 1; with N points the final interval is (L + F(N-1) delta) / F(N+1).
  int F[8] = {0, 1, 1};
  for (int k = 3; k < 8; ++k) F[k] = F[k - 1] + F[k - 2];
  const double L = 18, delta = 1, final4 = (L + F[3] * delta) / F[5];
  check.Check(std::fabs(check.NumberAfter(text, "points is: ", at) - final4) < 1e-12,
              "final interval");
  Vector lengths = {L};
  for (int k = 2; k <= 4; ++k) lengths.push_back(final4 * F[4 - k + 2] - delta * F[4 - k]);
  lengths[3] = final4;
  check.CheckClose(check.VectorAfter(text, "Intervals", at), lengths, 1e-14, "interval lengths");
  int N = 2;
  while ((L + F[N - 1] * delta) / F[N + 1] >= 5) ++N;
  check.Check(std::lround(check.NumberAfter(text, "number of points required is: ", at)) == N,
              "number of points");
  check.Check(std::fabs(check.NumberAfter(text, "final interval obtained is: ", at) -
                        (L + F[N - 1] * delta) / F[N + 1]) < 1e-12,
              "final interval obtained");
}

double Problem3(double t) { return std::exp(-2 * t) - 3 * t * std::sin(0.75 * t); }
double Problem3Derivative(double t) {
  return -2 * std::exp(-2 * t) - 3 * std::sin(0.75 * t) - 2.25 * t * std::cos(0.75 * t);
}

void CheckGoldenSection(const std::string &text, size_t *at) {
  const double tau = (std::sqrt(5.) + 1) / 2, L = 2 * 3.141592653589793;
  const double tMin = Bisection(Problem3Derivative, 2, 3.5);
  check.Check(std::lround(check.NumberAfter(text, "No. Iterations", at)) == 20, "20 evaluations");
  const double tA = check.NumberAfter(text, "tA", at), tB = check.NumberAfter(text, "tB", at);
  const double alfa = check.NumberAfter(text, "Alfa", at);
  const double t = check.NumberAfter(text, "tSolution", at);
  const double y = check.NumberAfter(text, "ySolution", at);
  check.Check(std::fabs(alfa - std::pow(tau, -19)) < 1e-12 * alfa, "Alfa is not tau^-19");
  check.Check(std::fabs((tB - tA) / L - alfa) < 1e-9 * alfa, "bracket width is not Alfa L");
  check.Check(tA <= tMin && tMin <= tB, "bracket misses the minimum");
  check.Check(tA <= t && t <= tB, "solution outside the bracket");
  check.Check(std::fabs(y - Problem3(t)) < 1e-14 * std::fabs(y), "ySolution");
}

void CheckProblems(const std::string &text, size_t *at) {
  const double cubeRoot20 = std::cbrt(20.);
  CheckMinimum(ResultAfter(text, "Results", at), cubeRoot20, 1.5 * cubeRoot20, "example");
  CheckMinimum(ResultAfter(text, "Results", at), cubeRoot20, 1.5 * cubeRoot20, "object");
  struct Problem {
    std::function<double(double)> f, derivative;
    double a, b;  // a bracket of the derivative's zero
  };
  const Problem problems[] = {
      {[](double t) { return ((((4 - 5 * t) * t - 12) * t + 11) * t - 2) * t + 1; },
       [](double t) { return (((-25 * t + 16) * t - 36) * t + 22) * t - 2; }, 0, 0.5},
      {[](double t) {
         return std::pow(std::log(t - 2), 2) + std::pow(std::log(10 - t), 2) - std::pow(t, 0.2);
       },
       [](double t) {
         return 2 * std::log(t - 2) / (t - 2) - 2 * std::log(10 - t) / (10 - t) -
                0.2 * std::pow(t, -0.8);
       },
       6, 9.9},
      {Problem3, Problem3Derivative, 2, 3.5},
      {[](double t) { return std::exp(3 * t) + 5 * std::exp(-2 * t); },
       [](double t) { return 3 * std::exp(3 * t) - 10 * std::exp(-2 * t); }, 0, 1},
      {[](double t) { return 0.2 * t * std::log(t) + (t - 2.3) * (t - 2.3); },
       [](double t) { return 0.2 * std::log(t) + 0.2 + 2 * (t - 2.3); }, 0.5, 2.5}};
  for (int N = 1; N <= 5; ++N) {
    const Problem &p = problems[N - 1];
    const double t = Bisection(p.derivative, p.a, p.b);
    const std::string name = "Results Problem" + std::to_string(N);
    CheckMinimum(ResultAfter(text, name, at), t, p.f(t), name);
  }
  check.Check(std::fabs(Bisection(problems[3].derivative, 0, 1) - std::log(10. / 3) / 5) < 1e-15,
              "bisection");
}

// The maximum of component c (from 0) of the solution of y' = f(y), y(0) = y0 on [a, b]:
// where its derivative vanishes; the solver's tolerances (1e-6 relative) bound the accuracy.
void CheckMaximum(const std::string &text, size_t *at, const Rhs &f, const Vector &y0, size_t c,
                  double a, double b, double tTolerance, const std::string &what) {
  auto yAt = [&](double t) { return RungeKutta(f, y0, t, std::lround(t * 2000)); };
  const double t = Bisection([&](double s) { return -f(yAt(s))[c]; }, a, b);
  const Vector y = yAt(t);
  const Result r = ResultAfter(text, "Results", at);
  check.Check(std::fabs(r.tSolution - t) < tTolerance, what + ": tSolution");
  check.CheckClose({-r.fSolution}, {y[c]}, 1e-5, what + ": maximum");
  const size_t title = text.find("\n y in ", *at);
  const size_t end = text.find('\n', title + 1);
  check.Check(title != std::string::npos && end != std::string::npos, what + ": no y");
  if (title == std::string::npos || end == std::string::npos) return;
  const Vector printed = check.VectorAfter(text, text.substr(title + 1, end - title - 1), at);
  check.CheckClose(printed, yAt(r.tSolution), 1e-5, what + ": y at tSolution");
  if (printed.size() > c) check.CheckClose({printed[c]}, {-r.fSolution}, 1e-14, what + ": -f");
}

}  // namespace

int main() {
  std::string text;
  if (!check.Read("QorFile.txt", &text)) return 1;
  size_t at = 0;
  CheckFibonacci(text, &at);
  CheckGoldenSection(text, &at);
  CheckProblems(text, &at);
  at = text.find("\n\nFindMaximum", at);
  check.Check(at != std::string::npos, "no FindMaximum");
  if (at == std::string::npos) return check.Result();
  const Rhs rhs1 = [](const Vector &y) {
    return Vector{0.5 * y[1] * y[2] - 2 * y[0],
                  2 * y[0] - 0.5 * y[1] * y[2] - 0.01 * y[1] * y[1] - 0.15 * y[1],
                  0.01 * y[1] * y[1], 0.15 * y[1]};
  };
  const Rhs rhs2 = [](const Vector &y) {
    return Vector{0.311 - 0.062 * y[1], 0.0107 * y[0] - 0.00205 * y[1] * y[1]};
  };
  CheckMaximum(text, &at, rhs1, {1, 0.1, 0, 0}, 1, 0.5, 3, 1e-4, "ode1");
  // The maximum of y1 of ode2 is flat: its place is fixed only as well as y2 = 0.311 / 0.062.
  CheckMaximum(text, &at, rhs2, {1.2, 2.5}, 0, 50, 100, 1e-2, "ode2");
  check.Check(text.find("Fatal") == std::string::npos, "a fatal error was written");
  check.Check(text.find("No solution") == std::string::npos, "a maximum was not bracketed");
  return check.Result();
}
