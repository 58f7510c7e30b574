// Checks what underdim_demo left in its output file: each printed x0 against the root of
// x1 x2 x3 = 1, exp(-x1) + exp(-x2) = 1.001 found by bisection on x1 with x2 = 1 / (x1 x3),
// the third element unchanged by the solve, and the final report's solution and residuals.
#include <cmath>
#include <string>
#include <vector>

#include "example_check.h"

namespace {

ExampleCheck check("underdim_demo");

// The branch with x1 > 1 (the program starts there); its mirror has x1 and x2 swapped.
std::vector<double> Solution(double x3) {
  const double x1 =
      Bisection([x3](double t) { return std::exp(-t) + std::exp(-1 / (t * x3)) - 1.001; }, 1, 50);
  return {x1, 1 / (x1 * x3), x3};
}

std::vector<double> Residuals(const std::vector<double> &x) {
  const long double x1 = x[0], x2 = x[1], x3 = x[2];
  return {static_cast<double>(x1 * x2 * x3 - 1),
          static_cast<double>(std::exp(-x1) + std::exp(-x2) - 1.001L)};
}

}  // namespace

int main() {
  std::string text;
  if (!check.Read("QorFile.txt", &text)) return 1;
  size_t at = 0;
  std::vector<double> last;
  for (double x3 : {100., 1000., 10000.}) {
    const std::string which = "x3 = " + std::to_string(static_cast<int>(x3));
    last = check.VectorAfter(text, "x0", &at);
    check.Check(last.size() == 3, "x0 for " + which + " is not three elements");
    if (last.size() != 3) return check.Result();
    check.Check(last[2] == x3, "third element changed for " + which);
    check.CheckClose(Residuals(last), {0, 0}, 1e-13, "residuals of x0 for " + which);
    check.CheckClose(last, Solution(x3), 1e-10, "x0 for " + which);
  }
  const size_t results = text.find("\nResults\n", at);
  check.Check(results != std::string::npos, "no \"Results\" title after the last x0");
  if (results == std::string::npos) return check.Result();
  at = results;
  check.CheckClose(check.VectorAfter(text, "x Solution", &at), last, 0, "final x Solution");
  check.CheckClose(check.VectorAfter(text, "Residuals", &at), {0, 0}, 1e-13, "final residuals");
  check.Check(text.find("DUBIOUS") == std::string::npos, "a DUBIOUS solution");
  return check.Result();
}
