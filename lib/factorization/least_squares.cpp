#include "factorization/least_squares.h"

#include <cmath>

#include "factorization/factorized_qr.h"
#include "foundation/machine.h"
#include "foundation/messages.h"
#include "foundation/vector_int.h"
#include "foundation/vector_results.h"
#include "matrix/triangular_solve.h"

namespace {

const char *const classText = "QorFactorized class\n";

// Reports the function's dimension failure unless the sizes fit.
bool Refused(bool fits, const char *function) {
  if (fits) return false;
  QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, function);
  return true;
}

QorVector Empty() {
  QorVector v('*', 0);
  v.MarkTemporary();
  return v;
}

// The value of x as a returned temporary; x is left empty.
QorVector Result(QorVector *x) {
  return qor_vector_results::Temporary([&](QorVector *r) { ExchangeStorage(r, x); });
}

// The least-squares solution (QR) or, with fewer rows than columns, the minimum-norm solution
// (LQ) of A x = b; A's storage is handed to the factorization.
QorVector Unconstrained(QorMatrix A, const QorVector &b) {
  QorVector x(b);
  if (A.Rows() >= A.Columns()) {
    QorFactorizedQR F;
    ReplaceQorMatrixWithQorFactorized(&A, &F);
    Solve(&F, &x);
  } else {
    QorFactorizedLQ F;
    ReplaceQorMatrixWithQorFactorized(&A, &F);
    Solve(&F, &x);
  }
  return x;
}

// Index sets of n variables: entry i is i for a member, 0 otherwise.
int Count(const QorVectorInt &set) {
  int count = 0;
  for (int i = 1; i <= set.Size(); ++i)
    if (set[i] != 0) ++count;
  return count;
}

void Move(int i, QorVectorInt *from, QorVectorInt *to) {
  (*from)[i] = 0;
  (*to)[i] = i;
}

// The columns of A in the set, in index order.
QorMatrix SelectedColumns(const QorMatrix &A, const QorVectorInt &set) {
  QorMatrix S(A.Rows(), Count(set));
  int k = 0;
  for (int j = 1; j <= set.Size(); ++j) {
    if (set[j] == 0) continue;
    ++k;
    for (int i = 1; i <= A.Rows(); ++i) S[i][k] = A[i][j];
  }
  return S;
}

// z = the solution over the set's variables, scattered into n positions; the others keep z's
// values.
void SolveOverSet(const QorMatrix &A, const QorVector &b, const QorVectorInt &set, QorVector *z) {
  if (Count(set) == 0) return;
  QorVector zSet = Unconstrained(SelectedColumns(A, set), b);
  int k = 0;
  for (int j = 1; j <= set.Size(); ++j)
    if (set[j] != 0) (*z)[j] = zSet[++k];
}

QorVector Residual(const QorMatrix &A, const QorVector &x, const QorVector &b) {
  QorVector r;
  Product(A, x, &r);
  Difference(b, &r);
  return r;
}

// The passes an active-set search may take before it gives up.
int PassLimit(int n) { return 10 * (n + 1); }

void WarnLimit(const char *function) { QorShowWarning("%s: iteration limit reached", function); }

// Restores the print flag on every way out.
class SilentPrinting {
 public:
  SilentPrinting() : saved_(qorPrintFlag) { qorPrintFlag = 'N'; }
  ~SilentPrinting() { qorPrintFlag = saved_; }
  SilentPrinting(const SilentPrinting &) = delete;
  SilentPrinting &operator=(const SilentPrinting &) = delete;

 private:
  char saved_;
};

}  // namespace

// SolveSquare

void SolveSquare(const QorMatrix &A, const QorVector &b, QorMatrix *X) {
  if (A.GetObjectNumber() == X->GetObjectNumber()) {
    QorMatrix copy(A);
    SolveSquare(copy, b, X);
    return;
  }
  const int m = A.Rows(), n = A.Columns();
  if (m < n || n < 1) {
    QorFatalError("\n\nERROR!!!\n%s%sSolveSquare", errorMessages[QOR_DIMENSION_CHECK_FAILURE],
                  qorKindFunction);
    return;
  }
  if (Refused(b.Size() == m, "SolveSquare")) return;
  SilentPrinting silent;
  ChangeDimensions(m - n + 1, n, X);
  // Row n stays 0: a dependent equation whose place the further rows take in turn.
  QorFactorizedLQ F(n, n);
  for (int i = 1; i < n; ++i)
    for (int j = 1; j <= n; ++j) F(i, j) = A[i][j];
  QorMatrix P;
  QorMatrixLeft L;
  F.GetQorMatrixP(&P);
  F.GetQorMatrixL(&L);
  QorVector y(n, b), s, x;
  Solve(L, &y);
  for (int i = 1; i <= m - n + 1; ++i) {
    TProduct(P, A.GetRow(n - 1 + i), &s);
    double last = b[n - 1 + i];
    for (int j = 1; j < n; ++j) last -= y[j] * s[j];
    y[n] = s[n] == 0.0 ? 0.0 : last / s[n];
    Product(P, y, &x);
    X->SetRow(i, x);
  }
}

// Least squares with equality constraints

namespace {

// x = x0 + N z with z the least-squares solution of (A N) z = b - A x0; F holds the factored
// constraints and x0 the minimum-norm solution of C x = d.
QorVector NullSpaceSolution(const QorMatrix &A, const QorVector &b, QorFactorizedLQ *F,
                            const QorVector &x0) {
  QorMatrix N, AN;
  F->GetQorMatrixN(&N);
  QorVector x(x0);
  // Constraints of full rank leave nothing to choose.
  if (N.Columns() == 0) return Result(&x);
  Product(A, N, &AN);
  QorFactorizedQR G;
  ReplaceQorMatrixWithQorFactorized(&AN, &G);
  QorVector z = Residual(A, x0, b), step;
  Solve(&G, &z);
  Product(N, z, &step);
  x += step;
  return Result(&x);
}

bool EqualitiesRefused(const QorMatrix &A, const QorVector &b, const QorMatrix &C,
                       const QorVector &d) {
  return Refused(
      b.Size() == A.Rows() && C.Columns() == A.Columns() && d.Size() == C.Rows() && C.Rows() > 0,
      "LinearLeastSquaresWithEqualities");
}

}  // namespace

QorVector LinearLeastSquaresWithEqualities(const QorMatrix &A, const QorVector &b,
                                           const QorMatrix &C, const QorVector &d) {
  if (EqualitiesRefused(A, b, C, d)) return Empty();
  QorFactorizedLQ F;
  F.SetQorMatrix(C);
  QorVector x0(d);
  Solve(&F, &x0);
  return NullSpaceSolution(A, b, &F, x0);
}

QorVector LinearLeastSquaresWithEqualities(const QorMatrix &A, const QorVector &b, QorMatrix *C,
                                           QorVector *d) {
  if (EqualitiesRefused(A, b, *C, *d)) return Empty();
  QorFactorizedLQ F;
  ReplaceQorMatrixWithQorFactorized(C, &F);
  Solve(&F, d);
  return NullSpaceSolution(A, b, &F, *d);
}

// Weighted least squares

QorVector WeightedLinearLeastSquares(const QorMatrix &A, const QorVector &b, QorMatrixDiagonal W) {
  if (Refused(b.Size() == A.Rows() && W.Rows() == A.Rows(), "WeightedLinearLeastSquares"))
    return Empty();
  QorMatrix WA;
  QorVector x;
  Product(W, A, &WA);
  Product(W, b, &x);
  QorFactorizedQR F;
  ReplaceQorMatrixWithQorFactorized(&WA, &F);
  Solve(&F, &x);
  return Result(&x);
}

// Non-negative least squares

namespace {

// The active-set search: P the free (passive) variables, Z those held at 0; t the variable last
// moved into P, f the one last moved into Z by a step.
class NonNegativeSearch {
 public:
  NonNegativeSearch(const QorMatrix &A, const QorVector &b, QorVector *x)
      : A_(A), b_(b), x_(*x), n_(A.Columns()), passive_(n_), zero_(n_) {}

  void Run() {
    for (int i = 1; i <= n_; ++i) {
      if (x_[i] < 0.0) {
        x_[i] = 0.0;
        zero_[i] = i;
      } else {
        passive_[i] = i;
      }
    }
    double previousNorm = QOR_BIG;
    for (int pass = 1; pass <= PassLimit(n_); ++pass) {
      if (!PassiveStep()) continue;
      if (Count(zero_) == 0) return;
      QorVector r = Residual(A_, x_, b_), w;
      const double norm = r.Norm2();
      const bool grew = norm > 1.1 * previousNorm;
      previousNorm = norm;
      TProduct(A_, r, &w);
      if (!Enter(w, grew)) return;
    }
    WarnLimit("NonNegativeLinearLeastSquares");
  }

 private:
  // Steps 3 to 5: true once x = z holds (all passive z positive), false after a step towards z.
  bool PassiveStep() {
    QorVector z(n_);
    SolveOverSet(A_, b_, passive_, &z);
    // The variable just added that comes out negative goes back, and out of the test below.
    if (t_ != 0 && z[t_] < 0.0) {
      z[t_] = 0.0;
      Move(t_, &passive_, &zero_);
      f_ = t_;
    }
    double alpha = QOR_BIG;
    int q = 0;
    for (int i = 1; i <= n_; ++i) {
      if (passive_[i] == 0 || z[i] >= 0.0) continue;
      const double ratio = std::fabs(x_[i] / (x_[i] - z[i]));
      if (q == 0 || ratio < alpha) {
        alpha = ratio;
        q = i;
      }
    }
    // No negative component: a zero one (a dependent column's variable) stays at 0 in x = z.
    if (q == 0) {
      x_ = z;
      return true;
    }
    for (int i = 1; i <= n_; ++i) x_[i] += alpha * (z[i] - x_[i]);
    x_[q] = 0.0;
    for (int i = 1; i <= n_; ++i) {
      if (passive_[i] == 0 || x_[i] > 0.0) continue;
      x_[i] = 0.0;
      Move(i, &passive_, &zero_);
      f_ = i;
    }
    t_ = 0;
    return false;
  }

  // Steps 7 to 9: moves the entering variable into P; false when the search ends.
  bool Enter(const QorVector &w, bool grew) {
    int entering = 0;
    for (int i = 1; i <= n_; ++i)
      if (zero_[i] != 0 && i != f_ && w[i] > 0.0 && (entering == 0 || w[i] > w[entering]))
        entering = i;
    if (entering == 0 && f_ != 0 && w[f_] > 1e-12) {
      entering = f_;
      ++reentries_;
      if (grew) QorFatalError("Incompatible system in NonNegativeLinearLeastSquares function");
    }
    if (entering == 0 || w[entering] < 1e-12 || reentries_ >= 10) return false;
    Move(entering, &zero_, &passive_);
    t_ = entering;
    return true;
  }

  const QorMatrix &A_;
  const QorVector &b_;
  QorVector &x_;
  int n_;
  QorVectorInt passive_, zero_;
  int t_ = 0, f_ = 0, reentries_ = 0;
};

}  // namespace

QorVector NonNegativeLinearLeastSquares(const QorMatrix &A, const QorVector &b) {
  if (Refused(b.Size() == A.Rows(), "NonNegativeLinearLeastSquares")) return Empty();
  QorVector x = Unconstrained(A, b);
  if (A.Columns() > 0 && x.Size() == A.Columns() && x.Min() < 0.0) {
    NonNegativeSearch search(A, b, &x);
    search.Run();
  }
  return Result(&x);
}

// Least squares with bounds

namespace {

// The active-set search over the sets Free, Lower and Upper: lastLower and lastUpper the
// variables last put on a bound, u the one last freed.
class BoundedSearch {
 public:
  BoundedSearch(const QorMatrix &A, const QorVector &b, const QorVector &xMin,
                const QorVector &xMax, QorVector *x)
      : A_(A),
        b_(b),
        xMin_(xMin),
        xMax_(xMax),
        x_(*x),
        n_(A.Columns()),
        free_(n_),
        lower_(n_),
        upper_(n_) {}

  // Step 3: true when some variable had to be clipped.
  bool Clip() {
    for (int i = 1; i <= n_; ++i) {
      if (xMin_[i] > x_[i]) {
        x_[i] = xMin_[i];
        lower_[i] = i;
      } else if (x_[i] > xMax_[i]) {
        x_[i] = xMax_[i];
        upper_[i] = i;
      } else {
        free_[i] = i;
      }
    }
    return Count(free_) < n_;
  }

  void Run() {
    for (int pass = 1; pass <= PassLimit(n_); ++pass) {
      if (!FreeStep()) continue;
      if (Count(lower_) == 0 && Count(upper_) == 0) return;
      QorVector w;
      TProduct(A_, Residual(A_, x_, b_), &w);
      if (!Release(w)) return;
    }
    WarnLimit("LinearLeastSquaresWithBounds");
  }

 private:
  // Steps 4 and 5: true once x = z (or no step is worth taking), false after a step towards z.
  bool FreeStep() {
    QorVector z(x_);
    const int count = Count(free_);
    if (count > 0) {
      QorVector rhs(b_);
      if (count < n_) {
        QorVector bound(x_);
        for (int i = 1; i <= n_; ++i)
          if (free_[i] != 0) bound[i] = 0.0;
        rhs = Residual(A_, bound, b_);
      }
      SolveOverSet(A_, rhs, free_, &z);
    }
    const int excluded = HoldFreed(&z);
    double alpha = QOR_BIG;
    int q = 0;
    bool violated = false;
    for (int i = 1; i <= n_; ++i) {
      if (free_[i] == 0 || i == excluded) continue;
      if (z[i] < xMin_[i] || z[i] > xMax_[i]) violated = true;
      // A variable that does not move limits no step.
      if (x_[i] == z[i]) continue;
      double ratio = QOR_BIG;
      if (z[i] <= xMin_[i]) ratio = (x_[i] - xMin_[i]) / (x_[i] - z[i]);
      if (z[i] >= xMax_[i]) ratio = (xMax_[i] - x_[i]) / (z[i] - x_[i]);
      if (ratio < alpha) {
        alpha = ratio;
        q = i;
      }
    }
    if (!violated) {
      x_ = z;
      return true;
    }
    // A step too short to move x: the variable that limits it sits on its bound already (to
    // rounding), so it joins that bound's set and the free variables are solved again.
    if (2.220446049250313e-16 * x_.Norm2() > alpha) {
      Bind(q, z[q] <= xMin_[q]);
      return false;
    }
    for (int i = 1; i <= n_; ++i) x_[i] += alpha * (z[i] - x_[i]);
    for (int i = 1; i <= n_; ++i) {
      if (free_[i] == 0) continue;
      if (xMin_[i] > x_[i])
        Bind(i, true);
      else if (x_[i] > xMax_[i])
        Bind(i, false);
    }
    return false;
  }

  void Bind(int i, bool lower) {
    if (lower) {
      x_[i] = xMin_[i];
      Move(i, &free_, &lower_);
      lastLower_ = i;
    } else {
      x_[i] = xMax_[i];
      Move(i, &free_, &upper_);
      lastUpper_ = i;
    }
  }

  // The variable freed last goes back to the bound it breaks; returns it, or 0.
  int HoldFreed(QorVector *z) {
    if (u_ == 0 || free_[u_] == 0) return 0;
    if ((*z)[u_] < xMin_[u_] || (*z)[u_] > xMax_[u_]) {
      Bind(u_, (*z)[u_] < xMin_[u_]);
      (*z)[u_] = x_[u_];
    }
    return u_;
  }

  // Step 7: frees the bound variable whose gradient pulls hardest inward; false when none does.
  // The variables last put on a bound are passed over, but when only they pull inward they
  // are freed again, at most ten times, as in the non-negative search.
  bool Release(const QorVector &w) {
    int chosen = Inward(w, true);
    if (chosen == 0) {
      chosen = Inward(w, false);
      if (chosen != 0 && ++reentries_ > 10) {
        WarnLimit("LinearLeastSquaresWithBounds");
        return false;
      }
    }
    if (chosen == 0) return false;
    lower_[chosen] = upper_[chosen] = 0;
    free_[chosen] = chosen;
    u_ = chosen;
    return true;
  }

  // The bound variable with the largest inward gradient of at least 1e-12 (Lower first, an
  // Upper one only when strictly larger), leaving out or taking only the last bound ones.
  int Inward(const QorVector &w, bool leaveOutLast) const {
    int chosen = 0;
    double largest = 0.0;
    for (int i = 1; i <= n_; ++i)
      if (lower_[i] != 0 && (i != lastLower_) == leaveOutLast && w[i] > 0.0 &&
          (chosen == 0 || w[i] > largest)) {
        chosen = i;
        largest = w[i];
      }
    for (int i = 1; i <= n_; ++i)
      if (upper_[i] != 0 && (i != lastUpper_) == leaveOutLast && w[i] < 0.0 &&
          (chosen == 0 || std::fabs(w[i]) > largest)) {
        chosen = i;
        largest = std::fabs(w[i]);
      }
    return largest < 1e-12 ? 0 : chosen;
  }

  const QorMatrix &A_;
  const QorVector &b_;
  const QorVector &xMin_;
  const QorVector &xMax_;
  QorVector &x_;
  int n_;
  QorVectorInt free_, lower_, upper_;
  int lastLower_ = 0, lastUpper_ = 0, u_ = 0, reentries_ = 0;
};

}  // namespace

QorVector LinearLeastSquaresWithBounds(const QorMatrix &A, const QorVector &b, QorVector &xMin,
                                       QorVector &xMax) {
  const int n = A.Columns();
  if (Refused(b.Size() == A.Rows() && xMin.Size() == n && xMax.Size() == n && n > 0,
              "LinearLeastSquaresWithBounds"))
    return Empty();
  for (int i = 1; i <= n; ++i)
    if (xMax[i] < xMin[i]) ExchangeValues(&xMin[i], &xMax[i]);
  QorVector x = Unconstrained(A, b);
  if (x.Size() != n) return Empty();
  if (A.Rows() < n) {
    for (int i = 1; i <= n; ++i)
      if (x[i] > xMax[i] || x[i] < xMin[i]) {
        QorFatalError("The number of rows is lower than the number of columns");
        break;
      }
    return Result(&x);
  }
  BoundedSearch search(A, b, xMin, xMax, &x);
  if (search.Clip()) search.Run();
  return Result(&x);
}

QorVector WeightedLinearLeastSquaresWithBounds(const QorMatrix &A, const QorVector &b,
                                               QorMatrixDiagonal W, QorVector &xMin,
                                               QorVector &xMax) {
  if (Refused(b.Size() == A.Rows() && W.Rows() == A.Rows(), "WeightedLinearLeastSquaresWithBounds"))
    return Empty();
  QorMatrix WA;
  QorVector Wb;
  Product(W, A, &WA);
  Product(W, b, &Wb);
  return LinearLeastSquaresWithBounds(WA, Wb, xMin, xMax);
}

// Least distance programming

namespace {

// E u = f with u >= 0 where E's last row is (h, ...) and f = e_(n+1): x_j = -r_j / r_(n+1) from
// the residual r = E u - f.
QorVector LeastDistanceFromSystem(const QorMatrix &E) {
  const int n = E.Rows() - 1;
  QorVector f(n + 1);
  f[n + 1] = 1.0;
  QorVector u = NonNegativeLinearLeastSquares(E, f), r;
  if (u.Size() != E.Columns()) return Empty();
  Product(E, u, &r);
  r -= f;
  if (r.Norm2() <= 1e-12) {
    QorFatalError("Incompatible system in LeastDistanceProgramming function");
    return Empty();
  }
  QorVector x(n);
  for (int j = 1; j <= n; ++j) x[j] = -r[j] / r[n + 1];
  return Result(&x);
}

}  // namespace

QorVector LeastDistanceProgramming(const QorMatrix &G, const QorVector &h) {
  const int m = G.Rows(), n = G.Columns();
  if (Refused(h.Size() == m && m > 0, "LeastDistanceProgramming")) return Empty();
  QorMatrix E(n + 1, m);
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= n; ++i) E[i][j] = G[j][i];
    E[n + 1][j] = h[j];
  }
  return LeastDistanceFromSystem(E);
}

QorVector LeastDistanceProgramming(const QorVector &xMin, const QorVector &xMax, const QorMatrix &G,
                                   const QorVector &h) {
  const int n = xMin.Size(), m = G.Rows();
  if (n == 0) {
    QorFatalError("xMin with zero dimensions");
    return Empty();
  }
  if (Refused(xMax.Size() == n && h.Size() == m && (m == 0 || G.Columns() == n),
              "LeastDistanceProgramming"))
    return Empty();
  QorMatrix E(n + 1, m + 2 * n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= m; ++j) E[i][j] = G[j][i];
    E[i][m + i] = 1.0;
    E[i][m + n + i] = -1.0;
  }
  for (int j = 1; j <= m; ++j) E[n + 1][j] = h[j];
  for (int i = 1; i <= n; ++i) {
    E[n + 1][m + i] = xMin[i];
    E[n + 1][m + n + i] = -xMax[i];
  }
  return LeastDistanceFromSystem(E);
}
