// Numerical gradients and Hessians of a function of a QorVector by finite differences. Each
// evaluation moves at most two elements of x, which are then set back from a copy taken at the
// start, so that x ends bit for bit as it began.
#include <algorithm>
#include <cmath>

#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix_symmetric.h"

namespace {

using Function = double (*)(QorVector &);

const char *const classText = "QorVector class\n";

// The step of variable i is a |x_i| + 0.0001, a depending on the form: the forward gradient,
// the full Hessian, and the pattern and dominant forms.
constexpr double forwardStep = 1e-7;
constexpr double fullHessianStep = 7e-6;
constexpr double patternOrDominantStep = 6.82849938146951e-6;

QorVector Steps(const QorVector &x, double a) {
  QorVector h('*', x.Size());
  for (int i = 1; i <= x.Size(); ++i) h[i] = a * std::fabs(x[i]) + 0.0001;
  return h;
}

// The central differences, and the off-diagonal elements from the pairs given, of f around x.
class CentralDifferences {
 public:
  CentralDifferences(QorVector &x, double f0, Function f, double a)
      : x(x),
        x0(x),
        f0(f0),
        f(f),
        h(Steps(x, a)),
        fp('*', x.Size()),
        g('*', x.Size()),
        H(x.Size(), x.Size()) {}

  // g_i = (fp_i - fm_i) / (2 h_i) and H_ii = (fp_i + fm_i - 2 f0) / h_i^2 from the values one
  // step either side of x_i.
  void Diagonal() {
    for (int i = 1; i <= x.Size(); ++i) {
      x[i] = x0[i] + h[i];
      fp[i] = f(x);
      x[i] = x0[i] - h[i];
      double fm = f(x);
      x[i] = x0[i];
      g[i] = (fp[i] - fm) / (2 * h[i]);
      H[i][i] = (fp[i] + fm - 2 * f0) / (h[i] * h[i]);
    }
  }
  // H_ij = (f0 + f_ij - fp_i - fp_j) / (h_i h_j), f_ij the value one step up in both; i != j.
  double Pair(int i, int j) {
    x[i] = x0[i] + h[i];
    x[j] = x0[j] + h[j];
    double fij = f(x);
    x[i] = x0[i];
    x[j] = x0[j];
    double &element = i > j ? H[i][j] : H[j][i];
    element = (f0 + fij - fp[i] - fp[j]) / (h[i] * h[j]);
    return element;
  }
  // The results handed over; the gradient is copied last, as this vector may be x itself.
  void Deliver(QorVector *gradient, QorMatrixSymmetric *hessian) {
    ExchangeStorage(&H, hessian);
    *gradient = g;
  }
  QorMatrixSymmetric &Hessian() { return H; }

 private:
  QorVector &x;
  const QorVector x0;
  const double f0;
  const Function f;
  const QorVector h;
  QorVector fp, g;
  QorMatrixSymmetric H;
};

void FullHessian(QorVector &x, double f0, Function f, QorVector *g, QorMatrixSymmetric *H,
                 bool dominant) {
  CentralDifferences differences(x, f0, f, dominant ? patternOrDominantStep : fullHessianStep);
  differences.Diagonal();
  for (int i = 2; i <= x.Size(); ++i)
    for (int j = 1; j < i; ++j) differences.Pair(i, j);
  if (dominant) differences.Hessian().MakeDiagonallyDominant();
  differences.Deliver(g, H);
}

// Both lists of equal length, every pair inside 1..n; anything else is reported before any
// evaluation and changes nothing.
bool PatternFits(const QorVectorInt &rows, const QorVectorInt &columns, int n,
                 const char *operation) {
  if (rows.Size() != columns.Size()) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
    return false;
  }
  for (int k = 1; k <= rows.Size(); ++k)
    if (rows[k] < 1 || rows[k] > n || columns[k] < 1 || columns[k] > n) {
      QorReportError(classText, QOR_INDEX_OUT_OF_RANGE, qorKindFunction, operation);
      return false;
    }
  return true;
}

// The pattern pairs in list order; a pair (i, i) names the diagonal, which the central
// differences give already, and is passed over. With `dominant` the diagonal is then raised as
// far as the pairs that contain each variable ask: s_i sums |H_ij| over them, H_ii = 0 with
// s_i = 0 becomes 1, and H_ii <= s_i becomes 1.5 s_i + 1.
void PatternHessian(const QorVectorInt &rows, const QorVectorInt &columns, QorVector &x, double f0,
                    Function f, QorVector *g, QorMatrixSymmetric *H, bool dominant,
                    const char *operation) {
  const int n = x.Size();
  if (!PatternFits(rows, columns, n, operation)) return;
  CentralDifferences differences(x, f0, f, patternOrDominantStep);
  differences.Diagonal();
  QorVector s(n);
  for (int k = 1; k <= rows.Size(); ++k) {
    const int i = rows[k], j = columns[k];
    if (i == j) continue;
    double element = std::fabs(differences.Pair(i, j));
    s[i] += element;
    s[j] += element;
  }
  if (dominant) {
    QorMatrixSymmetric &hessian = differences.Hessian();
    for (int i = 1; i <= n; ++i) {
      double &d = hessian[i][i];
      if (d == 0.0 && s[i] == 0.0)
        d = 1.0;
      else if (s[i] >= d)
        d = 1.5 * s[i] + 1.0;
    }
  }
  differences.Deliver(g, H);
}

}  // namespace

void QorVector::NumericalGradient(QorVector &x, double f0, Function f) {
  const QorVector x0(x);
  QorVector h = Steps(x, forwardStep), g('*', x.Size());
  for (int i = 1; i <= x.Size(); ++i) {
    x[i] = x0[i] + h[i];
    g[i] = (f(x) - f0) / h[i];
    x[i] = x0[i];
  }
  *this = g;
}

void QorVector::NumericalGradientAndHessian(QorVector &x, double f0, Function f,
                                            QorMatrixSymmetric *H) {
  FullHessian(x, f0, f, this, H, false);
}

void QorVector::NumericalGradientAndDominantHessian(QorVector &x, double f0, Function f,
                                                    QorMatrixSymmetric *H) {
  FullHessian(x, f0, f, this, H, true);
}

void QorVector::NumericalGradientAndHessian(const QorVectorInt &rows, const QorVectorInt &columns,
                                            QorVector &x, double f0, Function f,
                                            QorMatrixSymmetric *H) {
  PatternHessian(rows, columns, x, f0, f, this, H, false, "NumericalGradientAndHessian");
}

void QorVector::NumericalGradientAndDominantHessian(const QorVectorInt &rows,
                                                    const QorVectorInt &columns, QorVector &x,
                                                    double f0, Function f, QorMatrixSymmetric *H) {
  PatternHessian(rows, columns, x, f0, f, this, H, true, "NumericalGradientAndDominantHessian");
}
