// Checks what robustmin_demo left in its working directory: the results in its output file,
// an empty default output file, and its console lines.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "example_check.h"

namespace {

ExampleCheck checker("robustmin_demo");

void Check(bool condition, const std::string &what) { checker.Check(condition, what); }

// The demo's objective: a sum of squares that is 0 only at x = (1, ..., 1).
double Objective(const std::vector<double> &x) {
  double f = 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(x[0] - 1, 2);
  for (int i = 3; i <= 10; ++i)
    f += std::pow(2.0, i) * std::pow(x[i - 1] - x[i - 2] * x[i - 2] - x[0] * x[0] + 1, 2);
  return f;
}

void CheckResults(const std::string &text) {
  const std::string head = "\nResults\nSolution F = ";
  const std::string header =
      "\n           lower bound             solution              upper bound";
  Check(text.compare(0, head.size(), head) == 0, "no \"Results\" title");
  double fSolution = NAN;
  int used = 0;
  Check(std::sscanf(text.c_str() + head.size(), "%lf%n", &fSolution, &used) == 1,
        "no solution value");
  size_t at = head.size() + used;
  Check(text.compare(at, header.size(), header) == 0, "no header");
  at += header.size();
  std::vector<double> x(10);
  for (int i = 1; i <= 10; ++i) {
    int index = 0;
    double lower = 0, value = 0, upper = 0;
    int read = std::sscanf(text.c_str() + at, "\n%d %lf %lf %lf%n", &index, &lower, &value,
                           &upper, &used);
    Check(read == 4 && index == i, "line " + std::to_string(i) + " missing");
    Check(lower == -10 && upper == 10, "bounds of line " + std::to_string(i));
    Check(-10 <= value && value <= 10, "solution outside the bounds in line " + std::to_string(i));
    x[i - 1] = value;
    at += used;
  }
  Check(at == text.size(), "text after the results");
  // Near the minimum 0, and the value of the printed point (14 digits printed).
  Check(0 <= fSolution && fSolution < 1e-4, "solution value " + std::to_string(fSolution));
  Check(std::fabs(Objective(x) - fSolution) <= 1e-9 + 1e-6 * fSolution,
        "solution value is not the value at the solution");
}

// The nine lines of the first pass in order; the robust searches may add their own between.
void CheckConsole(const std::string &text) {
  std::vector<std::string> lines;
  for (int j = 0; j < 4; ++j) {
    lines.push_back("\ny0[iThread + 1] ");
    lines.push_back("\niThread " + std::to_string(j));
  }
  lines.push_back("\nsize solution 10");
  size_t at = 0;
  for (const std::string &line : lines) {
    size_t found = text.find(line, at);
    Check(found != std::string::npos, "console line \"" + line + "\" missing or out of order");
    if (found != std::string::npos) at = found + line.size();
  }
}

}  // namespace

int main() {
  std::string text;
  if (checker.Read("QorRobustMinimization.txt", &text)) CheckResults(text);
  std::string defaultOutput;
  if (checker.Read("QorFile.txt", &defaultOutput))
    Check(defaultOutput.empty(), "QorFile.txt is not empty");
  std::string console;
  if (checker.Read("console.txt", &console)) CheckConsole(console);
  return checker.Result();
}
