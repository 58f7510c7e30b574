// Checks what robustmin4_demo left in its output file: one line per problem with its number,
// its size and the minimum found, against the known minima of the fourteen problems. The
// evaluation counts depend on the search's path and are only checked to be plausible.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "example_check.h"

namespace {

// x1 = 3 and exp(20 (x2 - x1)) = 1/20 make the gradient vanish.
double MinimumOfProblem2() {
  double x2 = 3. + std::log(.05) / 20.;
  return .05 - x2 + 3.;
}

// With x2 = 1.5 x1 - 2 from the second component of the gradient, the first gives
// 4 x1^3 - 4.5 x1 + 6 = 0, whose one real root Newton's method finds from -1.5.
double MinimumOfProblem7() {
  double x1 = -1.5;
  for (int k = 0; k < 50; ++k) x1 -= (4. * x1 * x1 * x1 - 4.5 * x1 + 6.) / (12. * x1 * x1 - 4.5);
  double x2 = 1.5 * x1 - 2.;
  return x1 * x1 * x1 * x1 - 3. * x1 * x2 + (x2 + 2.) * (x2 + 2.);
}

}  // namespace

int main() {
  ExampleCheck check("robustmin4_demo");
  std::string text;
  if (!check.Read("QorFile.txt", &text)) return 1;
  const std::string heading = "\n\n\n* Example 4.x *";
  check.Check(text.compare(0, heading.size(), heading) == 0,
              "output does not start with the heading");

  const int sizes[] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 4, 4, 10};
  const double minima[] = {
      2.5, MinimumOfProblem2(), 0, 0, 0, 0, MinimumOfProblem7(), 0, 0, 0, 0, 0, 0, 1};
  std::istringstream lines(text.substr(std::min(heading.size(), text.size())));
  std::string line;
  std::getline(lines, line);
  check.Check(line.empty(), "the heading is not followed by a line feed");
  int count = 0;
  while (std::getline(lines, line)) {
    int problem = 0, n = 0, evaluations = 0;
    double f = NAN;
    bool parsed = std::sscanf(line.c_str(), "R %d %d %d %lf", &problem, &n, &evaluations, &f) == 4;
    std::string what = "line \"" + line + "\"";
    check.Check(parsed && problem == count + 1,
                what + ": not the result of problem " + std::to_string(count + 1));
    if (parsed && count < 14) {
      check.Check(n == sizes[count], what + ": wrong size");
      check.Check(evaluations > n + 1 && evaluations < 100000, what + ": implausible count");
      check.CheckClose({f}, {minima[count]}, 1e-8, what);
    }
    ++count;
  }
  check.Check(count == 14, "not fourteen result lines");
  check.Check(text.find("Warning") == std::string::npos, "a warning was written");
  check.Check(text.find("Fatal") == std::string::npos, "a fatal error was written");
  return check.Result();
}
