// Checks what eigen_demo left in its output file: the five eigenvalues of its matrix, in any
// order: distinct roots of the characteristic polynomial that add up to the matrix's trace.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "example_check.h"

namespace {

// det(A - t I) of the demo's matrix, expanded by Gaussian elimination in long double.
long double CharacteristicPolynomial(long double t) {
  long double a[5][5] = {{5, 2, 1, 0, 2}, {2, 4, 1, 2, 0}, {1, 1, 6, 1, 0},
                         {0, 2, 1, 8, 1}, {2, 0, 0, 1, 5}};
  for (int i = 0; i < 5; ++i) a[i][i] -= t;
  long double det = 1;
  for (int k = 0; k < 5; ++k) {
    int p = k;
    for (int i = k + 1; i < 5; ++i)
      if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
    if (p != k) {
      for (int j = 0; j < 5; ++j) std::swap(a[k][j], a[p][j]);
      det = -det;
    }
    det *= a[k][k];
    if (a[k][k] == 0) return 0;
    for (int i = k + 1; i < 5; ++i) {
      long double m = a[i][k] / a[k][k];
      for (int j = k; j < 5; ++j) a[i][j] -= m * a[k][j];
    }
  }
  return det;
}

}  // namespace

int main() {
  ExampleCheck check("eigen_demo");
  std::string text;
  if (!check.Read("QorFile.txt", &text)) return 1;
  size_t at = 0;
  std::vector<double> values = check.VectorAfter(text, "Eigenvalues", &at);
  check.Check(values.size() == 5, "not five eigenvalues");
  if (values.size() != 5) return check.Result();
  // A sign change of the characteristic polynomial around each printed value (14 digits).
  for (double lambda : values) {
    const long double h = 1e-9L * (1 + std::fabs(lambda));
    check.Check(CharacteristicPolynomial(lambda - h) * CharacteristicPolynomial(lambda + h) <= 0,
                "no eigenvalue at " + std::to_string(lambda));
  }
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  check.Check(std::adjacent_find(sorted.begin(), sorted.end(),
                                 [](double a, double b) { return b - a < 1e-6; }) == sorted.end(),
              "an eigenvalue is printed twice");
  double sum = 0;
  for (double lambda : values) sum += lambda;
  check.Check(std::fabs(sum - 28) < 1e-12, "the eigenvalues do not add up to the trace 28");
  check.Check(text.find("Fatal") == std::string::npos, "a fatal error was written");
  return check.Result();
}
