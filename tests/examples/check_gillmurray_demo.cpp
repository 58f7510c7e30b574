// Checks what gillmurray_demo left in its output file. The matrix has eigenvalue 0 (row 3 is
// zero); the Gill-Murray factorization raises only the third pivot, so the Newton step solves
// the matrix with a33 = 0.08: x = (-25/11, 23/11, 50, -10/11, 23/11), whose objective
// 0.5 x.(A x) + b.x is 2569/11, and the step clipped to [0, 10] is (0, 23/11, 10, 0, 23/11).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "example_check.h"

int main() {
  ExampleCheck check("gillmurray_demo");
  std::string text;
  if (!check.Read("QorFile.txt", &text)) return 1;
  size_t at = 0;
  std::vector<double> eigenvalues = check.VectorAfter(text, "Eigenvalues", &at);
  std::sort(eigenvalues.begin(), eigenvalues.end());
  // The eigenvalues of the 4 x 4 matrix left without row and column 3, and the 0 of row 3:
  // their sum is the trace 22 and the smallest is 0.
  check.Check(eigenvalues.size() == 5, "not five eigenvalues");
  if (eigenvalues.size() == 5) {
    double sum = 0;
    for (double e : eigenvalues) sum += e;
    check.Check(std::fabs(sum - 22) < 1e-12, "the eigenvalues do not add up to the trace 22");
    check.Check(std::fabs(eigenvalues[0]) < 1e-12, "no zero eigenvalue");
  }

  const std::string title = "\nSolution F = ";
  const size_t solution = text.find(title, at);
  double F = NAN;
  check.Check(solution != std::string::npos &&
                  std::sscanf(text.c_str() + solution + title.size(), "%lf", &F) == 1,
              "no solution value");
  check.Check(std::fabs(F - 2569. / 11) < 1e-6 * 2569. / 11, "F is not 2569/11");
  const size_t line = text.find('\n', solution + 1);
  const std::string printedTitle =
      line == std::string::npos ? "" : text.substr(solution + 1, line - solution - 1);
  check.CheckClose(check.VectorAfter(text, printedTitle, &at),
                   {-25. / 11, 23. / 11, 50, -10. / 11, 23. / 11}, 1e-12, "Solution");
  // Right after the solution's last line.
  check.Check(text.compare(at, 27, "\n\nCorrection By Gill-Murray") == 0, "no correction line");
  check.CheckClose(check.VectorAfter(text, "xnew", &at), {0, 23. / 11, 10, 0, 23. / 11}, 1e-12,
                   "xnew");
  check.Check(text.find("Fatal") == std::string::npos, "a fatal error was written");
  return check.Result();
}
