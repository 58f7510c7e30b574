// Checks what sparsemin_demo left in its output file: envelopes, orderings and renumbered
// matrices against the reference orderings and the original patterns, the solutions of the
// ten-variable test system, the difference Hessians against the exact ones, the Newton
// previsions against conjugate gradients redone here, and the minimum of the large chain. The
// thread count line depends on the machine and is not read.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "example_check.h"

namespace {

using Vector = std::vector<double>;

// A symmetric matrix as its diagonal plus its strictly lower entries keyed by one-based (row,
// column). Because std::map orders by key, two patterns compare equal regardless of the order in
// which their entries were read.
struct Pattern {
  Vector diagonal;
  std::map<std::pair<int, int>, double> entries;  // (row, column), row > column
};

// A repeated (row, column) pair adds its values rather than replacing them, so a duplicate in the
// input lists sums into one entry.
Pattern MakePattern(const Vector &diagonal, const std::vector<int> &rows,
                    const std::vector<int> &columns, const Vector &values) {
  Pattern p{diagonal, {}};
  for (size_t k = 0; k < rows.size(); ++k) p.entries[{rows[k], columns[k]}] += values[k];
  return p;
}

// Every entry here has row > column, as Envelope and the renumbering in CheckOrdering expect.
const Pattern order5 = MakePattern({1, 2, 3, 4, 5}, {3, 4, 5, 4}, {2, 2, 1, 1}, {5, 2, 6, 1});
const Pattern order13 =
    MakePattern({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
                {5, 5, 6, 7, 7, 7, 8, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12, 12, 12, 12, 13},
                {2, 3, 4, 2, 3, 5, 3, 4, 6, 3, 5, 8, 2, 5, 7, 2, 3, 5, 7, 8, 10, 1},
                {1, 2, 4, 2, 3, 6, 6, 4, 6, 4, 3, 4, 7, 1, 6, 4, 2, 5, 7, 8, 6, 5});
// Diagonal 20 to 29, entries 9 down to 1 just below it, and ones three below it. Each row sums to
// the matching element of b (row 1: 20 + 9 + 1 = 30), so the test system's solution is all ones.
const Pattern testMatrix = MakePattern({20, 21, 22, 23, 24, 25, 26, 27, 28, 29},
                                       {2, 3, 4, 5, 6, 7, 8, 9, 10, 4, 5, 6, 7, 8, 9, 10},
                                       {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7},
                                       {9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1});
// b.b = 900 + 1521 + ... + 961 = 12273, the first r.r that Example 4.4 must print. Example 4.8's
// gradient is checked against -b.
const Vector b = {30, 39, 38, 38, 37, 36, 35, 33, 32, 31};

// The matrix printed under "\n<title>\nQorMatrixSparseSymmetricLocked No.": its diagonal lines,
// then its entry lines up to the first line that is not one.
Pattern MatrixAfter(ExampleCheck &check, const std::string &text, const std::string &title,
                    size_t *from) {
  Pattern p;
  const size_t at = text.find("\n" + title + "\nQorMatrixSparseSymmetricLocked No.", *from);
  check.Check(at != std::string::npos, "no matrix titled \"" + title + "\"");
  if (at == std::string::npos) return p;
  // Points at the newline before "QorMatrixSparseSymmetricLocked", which the sscanf format below
  // starts with.
  const char *s = text.c_str() + at + title.size() + 1;
  int number = 0, rows = 0, columns = 0, used = 0;
  // %n is not counted in sscanf's return value, so a full match returns 3.
  if (std::sscanf(s, "\nQorMatrixSparseSymmetricLocked No.%d\nrows %d columns %d\n%n", &number,
                  &rows, &columns, &used) != 3) {
    check.Check(false, "unreadable matrix \"" + title + "\"");
    return p;
  }
  s += used;
  int r = 0, c = 0;
  double v = 0;
  // Reads at most `rows` diagonal lines and stops early at the first line that does not parse. The
  // size check below then reports the shortfall.
  for (int i = 1; i <= rows && std::sscanf(s, "\n%d %d %lf%n", &r, &c, &v, &used) == 3; ++i) {
    check.Check(r == i && c == i, title + ": diagonal line " + std::to_string(i));
    p.diagonal.push_back(v);
    s += used;
  }
  check.Check(static_cast<int>(p.diagonal.size()) == rows, title + ": diagonal incomplete");
  // An entry line has two indices and a value with an exponent; an integer vector's line not.
  while (std::sscanf(s, "\n%d %d %lf%n", &r, &c, &v, &used) == 3 &&
         std::string(s, used).find('e') != std::string::npos) {
    p.entries[{r, c}] += v;
    s += used;
  }
  *from = s - text.c_str();
  return p;
}

// VectorAfter yields doubles; this converts each element to int by truncation for exact comparison
// with integer references.
std::vector<int> Integers(const Vector &v) { return std::vector<int>(v.begin(), v.end()); }

// env[i] = i minus the smallest column in row i, 0 for a row without entries.
std::vector<int> Envelope(const Pattern &p) {
  std::vector<int> env(p.diagonal.size(), 0);
  for (const auto &e : p.entries) {
    const int r = e.first.first, c = e.first.second;
    env[r - 1] = std::max(env[r - 1], r - c);
  }
  return env;
}

int Sum(const std::vector<int> &v) {
  int s = 0;
  for (int x : v) s += x;
  return s;
}

bool Contains(const std::string &text, const std::string &line, size_t from) {
  return text.find(line, from) != std::string::npos;
}

// The envelope printed next, and its sum, against those of the pattern.
void CheckEnvelope(ExampleCheck &check, const std::string &text, const Pattern &p,
                   const std::string &what, size_t *at) {
  // VectorAfter advances *at past the envelope, while Contains only searches from there, so the
  // sum line may come anywhere later.
  const std::vector<int> env = Envelope(p);
  check.Check(Integers(check.VectorAfter(text, "lowerEnvelope", at, "QorVectorInt")) == env, what);
  check.Check(
      Contains(text, "\nMax number of coefficients for Cholesky " + std::to_string(Sum(env)), *at),
      what + " sum");
}

// One ordering example: envelope before, the ordering, the renumbered matrix as the original
// renumbered, and the envelope after.
void CheckOrdering(ExampleCheck &check, const std::string &text, const std::string &example,
                   const Pattern &original, const std::vector<int> &reference, size_t *at) {
  // The steps follow the printed order: envelope, renumbered matrix, ordering vector, envelope
  // after. The matrix is read before the ordering that defines it.
  CheckEnvelope(check, text, original, example + ": envelope", at);
  const Pattern renumbered = MatrixAfter(check, text, "New matrix", at);
  const std::vector<int> order = Integers(check.VectorAfter(text, "ordering", at, "QorVectorInt"));
  check.Check(order == reference, example + ": ordering");
  // A wrongly sized ordering is already reported above. Skipping the rest avoids indexing the
  // original with it.
  if (order.size() != original.diagonal.size()) return;
  std::vector<int> inverse(order.size() + 1, 0);
  // order[i] is the old index placed at new position i+1, so inverse maps old to new. For order5 =
  // {5, 1, 4, 2, 3}, inverse[5] = 1, and old entry (5,1) becomes (1,2), stored as (2,1).
  for (size_t i = 0; i < order.size(); ++i) inverse[order[i]] = static_cast<int>(i) + 1;
  Pattern expected{Vector(order.size()), {}};
  for (size_t i = 0; i < order.size(); ++i) expected.diagonal[i] = original.diagonal[order[i] - 1];
  for (const auto &e : original.entries) {
    const int r = inverse[e.first.first], c = inverse[e.first.second];
    // Renumbering can put an entry above the diagonal; max/min fold it back to row > column.
    expected.entries[{std::max(r, c), std::min(r, c)}] += e.second;
  }
  check.Check(renumbered.diagonal == expected.diagonal && renumbered.entries == expected.entries,
              example + ": renumbered matrix");
  CheckEnvelope(check, text, expected, example + ": envelope after", at);
}

// Three conjugate gradient steps for H z = -g of the chain 1 + sum 3 (x_{i+1} - x_i)^2 +
// (1 - x_i)^2 at x = 0.5, with its exact Hessian and gradient.
Vector ChainPrevision() {
  const int n = 10;
  // r starts as g, so r tracks H z + g throughout, and p starts as -r.
  Vector d(n, 14), g(n, -1), z(n, 0), r(g), p(n), q(n);
  d[0] = 8, d[n - 1] = 6, g[n - 1] = 0, r = g;
  auto times = [&](const Vector &x, Vector *y) {
    for (int i = 0; i < n; ++i) {
      (*y)[i] = d[i] * x[i];
      if (i > 0) (*y)[i] -= 6 * x[i - 1];
      if (i < n - 1) (*y)[i] -= 6 * x[i + 1];
    }
  };
  auto dot = [&](const Vector &x, const Vector &y) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += x[i] * y[i];
    return s;
  };
  for (int i = 0; i < n; ++i) p[i] = -r[i];
  double rr = dot(r, r);
  for (int k = 1; k <= 3; ++k) {
    times(p, &q);
    const double alpha = rr / dot(p, q);
    for (int i = 0; i < n; ++i) z[i] += alpha * p[i], r[i] += alpha * q[i];
    const double next = dot(r, r);
    // The Fletcher-Reeves ratio next / rr uses the previous rr, so rr is updated only afterwards.
    for (int i = 0; i < n; ++i) p[i] = -r[i] + next / rr * p[i];
    rr = next;
  }
  return z;
}

}  // namespace

// Each example is located by its heading, and the checks read forward from there through `at`.
int main() {
  ExampleCheck check("sparsemin_demo");
  std::string text;
  if (!check.Read("QorFile.txt", &text)) return 1;
  // The output must begin with Example 4.1's heading, so the first find has to return 0.
  size_t at = text.find("\n\n\n* Example 4.1 *");
  check.Check(at == 0, "output does not start with Example 4.1");
  check.Check(Integers(check.VectorAfter(text, "lowerEnvelope", &at, "QorVectorInt")) ==
                  std::vector<int>{0, 0, 1, 3, 4},
              "Example 4.1: envelope");
  check.Check(Contains(text,
                       "\nMax number of coefficients for Cholesky 8\n"
                       "Number of coefficients inside band 3: 3",
                       at),
              "Example 4.1: envelope sum and band count");

  // These heading searches start from the beginning of text, not from `at`, so the examples'
  // relative order is not checked.
  at = text.find("\n\n\n* Example 4.2 *");
  CheckOrdering(check, text, "Example 4.2", order5, {5, 1, 4, 2, 3}, &at);
  at = text.find("\n\n\n* Example 4.3 *");
  CheckOrdering(check, text, "Example 4.3", order13, {1, 13, 4, 6, 9, 8, 3, 10, 12, 5, 7, 2, 11},
                &at);

  const Vector ones(10, 1.0);
  at = text.find("\n\n\n* Example 4.4 *");
  check.Check(Contains(text, "\ngamma 1.227300e+04", at), "Example 4.4: first r.r is b.b");
  check.CheckClose(check.VectorAfter(text, "Solution", &at), ones, 1e-12, "Example 4.4");
  at = text.find("\n\n\n* Example 4.5 *");
  check.Check(Contains(text, "\nOK 0", at), "Example 4.5: status");
  check.CheckClose(check.VectorAfter(text, "Best Solution after 10 iterations", &at), ones, 1e-10,
                   "Example 4.5");
  at = text.find("\n\n\n* Example 4.6 *");
  check.CheckClose(check.VectorAfter(text, "Solution", &at), ones, 1e-10, "Example 4.6");
  at = text.find("\n\n\n* Example 4.7 *");
  check.Check(Contains(text, "\nOK 8", at), "Example 4.7: status");
  check.CheckClose(check.VectorAfter(text, "Solution in 8 iterations", &at), ones, 1e-10,
                   "Example 4.7");

  at = text.find("\n\n\n* Example 4.8 *");
  Vector minusB;
  for (double x : b) minusB.push_back(-x);
  check.CheckClose(check.VectorAfter(text, "Gradient", &at), minusB, 1e-7, "Example 4.8 gradient");
  const Pattern hessian = MatrixAfter(check, text, "Hessian", &at);
  check.CheckClose(hessian.diagonal, testMatrix.diagonal, 1e-8, "Example 4.8 Hessian diagonal");
  // Equal sizes plus every reference key found in the read Hessian mean both have the same set of
  // entries.
  check.Check(hessian.entries.size() == testMatrix.entries.size(), "Example 4.8 Hessian pattern");
  for (const auto &e : testMatrix.entries) {
    const auto found = hessian.entries.find(e.first);
    check.Check(found != hessian.entries.end() && std::fabs(found->second - e.second) < 1e-8,
                "Example 4.8 Hessian entry");
  }
  check.CheckClose(check.VectorAfter(text, "Prevision 4", &at), ChainPrevision(), 1e-6,
                   "Example 4.8 truncated Newton prevision");
  // In exact arithmetic the preconditioned steps end within the order, 10.
  int steps = 0;
  // After Prevision 4 has been read, the next "Prevision" heading carries the preconditioned run's
  // step count. The vector under it must be 0.5 everywhere.
  const size_t prevision = text.find("\nPrevision ", at);
  check.Check(prevision != std::string::npos &&
                  std::sscanf(text.c_str() + prevision, "\nPrevision %d", &steps) == 1 &&
                  steps >= 1 && steps <= 10,
              "Example 4.8: preconditioned steps");
  check.CheckClose(check.VectorAfter(text, "Prevision " + std::to_string(steps), &at),
                   Vector(10, 0.5), 1e-5, "Example 4.8 preconditioned prevision");

  // The large minimization is located by its constructor trace lines, searched from the start of
  // text.
  at = text.find("\ndefault constructor\noperator m(&x0,&G,FunctionName)");
  check.Check(at != std::string::npos, "no large minimization");
  check.Check(Contains(text,
                       "\nResults\n============================================\n"
                       "Starting point\n==============",
                       at),
              "large minimization: print-out head");
  // All 10000 variables must reach 1, where the chain's squares vanish and only its constant 1
  // remains.
  check.CheckClose(check.VectorAfter(text, "xOpt", &at), Vector(10000, 1.0), 1e-4,
                   "large minimization: xOpt");
  double value = NAN;
  // That constant is the minimum value the printed function value must match within 1e-6.
  const size_t f = text.find("\n\nFunction Value ", at);
  check.Check(f != std::string::npos &&
                  std::sscanf(text.c_str() + f, "\n\nFunction Value %lf", &value) == 1 &&
                  std::fabs(value - 1) < 1e-6,
              "large minimization: the minimum 1");
  // Fatal errors and warnings are searched across the whole output, not only after `at`.
  check.Check(text.find("Fatal") == std::string::npos, "a fatal error was written");
  check.Check(text.find("Warning") == std::string::npos, "a warning was written");
  return check.Result();
}
