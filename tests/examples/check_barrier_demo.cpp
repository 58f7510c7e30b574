// Checks what barrier_demo left in its output file: the minimum of the barrier function found
// independently, the value printed at the printed point, and infeasible evaluations counted.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "example_check.h"

namespace {

long double Objective(long double x1, long double x2) {
  return (x1 - 2 * x2) * (x1 - 2 * x2) + std::pow(x1 - 2, 4) - 1e-4L * std::log(x2 - x1 * x1);
}

// With g = x2 - x1^2 the gradient vanishes when x1 - 2 x2 = -1e-4 / (4 g), which fixes x1 as
// the larger root of 2 x1^2 - x1 + 2 g - 2.5e-5 / g = 0, and when
// (2e-4 x1 - 5e-5) / g + 4 (x1 - 2)^3 = 0, whose one root in g is found by bisection.
long double X1OfGap(long double g) { return (1 + std::sqrt(1 - 8 * (2 * g - 2.5e-5L / g))) / 4; }

long double Residual(long double g) {
  long double x1 = X1OfGap(g);
  return (2e-4L * x1 - 5e-5L) / g + 4 * std::pow(x1 - 2, 3);
}

void Minimum(long double *x1, long double *x2) {
  long double low = 1e-7L, high = 1e-3L;  // Residual > 0 at low, < 0 at high
  for (int k = 0; k < 200; ++k) {
    long double middle = (low + high) / 2;
    if (Residual(middle) > 0)
      low = middle;
    else
      high = middle;
  }
  *x1 = X1OfGap(low);
  *x2 = *x1 * *x1 + low;
}

int Count(const std::string &text, const std::string &label) {
  size_t at = text.find(label);
  int count = -1;
  if (at != std::string::npos) std::sscanf(text.c_str() + at + label.size(), "%d", &count);
  return count;
}

}  // namespace

int main() {
  ExampleCheck check("barrier_demo");
  std::string text;
  if (!check.Read("QorFile.txt", &text)) return 1;
  check.Check(text.compare(0, 9, "\nResults\n") == 0, "no \"Results\" title");
  size_t at = 0;
  check.CheckClose(check.VectorAfter(text, "x0", &at), {.5, .5}, 0, "start point");

  long double x1 = 0, x2 = 0;
  Minimum(&x1, &x2);
  const long double fMin = Objective(x1, x2);
  const std::string label = "\n\nFunction QorMinimum Value ";
  size_t valueAt = text.find(label);
  double fSolution = NAN;
  check.Check(valueAt != std::string::npos &&
                  std::sscanf(text.c_str() + valueAt + label.size(), "%lf", &fSolution) == 1,
              "no minimum value");
  check.CheckClose({fSolution}, {static_cast<double>(fMin)}, 1e-9, "minimum value");
  check.Check(fSolution >= fMin - 1e-14L, "a value below the minimum");
  std::vector<double> xMin = check.VectorAfter(text, "xMin QorVector", &at);
  check.CheckClose(xMin, {static_cast<double>(x1), static_cast<double>(x2)}, 1e-5, "xMin");
  if (xMin.size() == 2) {
    check.Check(xMin[1] > xMin[0] * xMin[0], "xMin is not feasible");
    check.CheckClose({static_cast<double>(Objective(xMin[0], xMin[1]))}, {fSolution}, 1e-13,
                     "the value printed is not the value at xMin");
  }

  int total = Count(text, "\nTotal number of iterations (feasible and unfeasible) ");
  int feasible = Count(text, "\nTotal number of feasible iterations ");
  check.Check(feasible > 2 && total > feasible, "no unfeasible evaluations counted");
  check.Check(text.find("\n\nCause of exit:\n") != std::string::npos, "no cause of exit");
  check.Check(text.find("Fatal") == std::string::npos, "a fatal error was written");
  std::string console;
  check.Check(check.Read("console.txt", &console) && console.empty(), "console output");
  return check.Result();
}
