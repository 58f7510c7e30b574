// Checks what nlsystem_demo left in its output file: the start point and its residuals, the
// solution against the root of 10000 x1 x2 = 1, exp(-x1) + exp(-x2) = 1.0001 found by bisection
// on x1 with x2 = 1 / (10000 x1) (the branch with the small x1; its mirror would be wrong), the
// residuals printed and recomputed here, and a solved state without a doubt.
#include <cmath>
#include <string>
#include <vector>

#include "example_check.h"

namespace {

ExampleCheck check("nlsystem_demo");

std::vector<double> Residuals(const std::vector<double> &x) {
  if (x.size() != 2) return {};
  const long double x1 = x[0], x2 = x[1];
  return {static_cast<double>(10000 * x1 * x2 - 1),
          static_cast<double>(std::exp(-x1) + std::exp(-x2) - 1.0001L)};
}

std::vector<double> Solution() {
  const double x1 = Bisection(
      [](double t) { return std::exp(-t) + std::exp(-1 / (10000 * t)) - 1.0001; }, 1e-6, 1);
  return {x1, 1 / (10000 * x1)};
}

}  // namespace

int main() {
  std::string text;
  if (!check.Read("QorFile.txt", &text)) return 1;
  const std::string titles = "\nExample 7.1\nResults\n";
  check.Check(text.compare(0, titles.size(), titles) == 0, "no title lines");
  size_t at = 0;
  const std::vector<double> start = check.VectorAfter(text, "x values in starting point", &at);
  check.CheckClose(start, {0, 1}, 0, "start point");
  check.CheckClose(check.VectorAfter(text, "f values in starting point", &at), Residuals(start),
                   1e-15, "residuals at the start point");

  const std::vector<double> x = check.VectorAfter(text, "x Solution", &at);
  check.CheckClose(x, Solution(), 1e-12, "x Solution");
  check.CheckClose(Residuals(x), {0, 0}, 1e-13, "residuals of x Solution");
  check.CheckClose(check.VectorAfter(text, "f Solution", &at), {0, 0}, 1e-13, "f Solution");

  const double state = check.NumberAfter(text, "\nnlsCalculationState ", &at);
  check.Check(state == 2 || state == 3 || state == 5 || state == 6, "not a solved state");
  check.Check(text.find("DUBIOUS") == std::string::npos, "a DUBIOUS solution");
  check.Check(text.find("Error") == std::string::npos, "an error was written");
  return check.Result();
}
