// The element loops under all vector and matrix arithmetic. They work on plain arrays with a
// count, starting at index 0, so that a class can hand them any contiguous stretch of its
// storage. n <= 0 does nothing (a sum is 0). Sums add their terms in index order from 0: the
// order fixes the last bits of the results. Float forms round a given scalar to float first.
// The callers check sizes and aliasing.
#ifndef ORVANUM_FOUNDATION_ARRAY_KERNELS_H
#define ORVANUM_FOUNDATION_ARRAY_KERNELS_H

#include <cstddef>
#include <utility>

// z[i] = x[i] + y[i]; the three-argument forms x[i] = x[i] + y[i].
void ArraySum(int n, const double *x, const double *y, double *z);
void ArraySum(int n, const float *x, const float *y, float *z);
void ArraySum(int n, double *x, const double *y);
void ArraySum(int n, float *x, const float *y);

// x[i] = 2 x[i].
void ArrayTwice(int n, double *x);
void ArrayTwice(int n, float *x);

// z[i] = x[i] - y[i]; the three-argument forms x[i] = x[i] - y[i].
void ArrayDifference(int n, const double *x, const double *y, double *z);
void ArrayDifference(int n, const float *x, const float *y, float *z);
void ArrayDifference(int n, double *x, const double *y);
void ArrayDifference(int n, float *x, const float *y);

// y[i] = x[i] - y[i].
void ArrayDifferenceInSecond(int n, const double *x, double *y);
void ArrayDifferenceInSecond(int n, const float *x, float *y);

// y[i] = c x[i]; the three-argument forms x[i] = c x[i].
void ArrayProduct(int n, double c, const double *x, double *y);
void ArrayProduct(int n, double c, const float *x, float *y);
void ArrayProduct(int n, double c, double *x);
void ArrayProduct(int n, double c, float *x);

// y[i] = x[i] / c; the three-argument forms x[i] = x[i] / c. A zero divisor is reported
// ("Division with 0.") and the arrays are left untouched.
void ArrayDivision(int n, const double *x, double c, double *y);
void ArrayDivision(int n, const float *x, double c, float *y);
void ArrayDivision(int n, double *x, double c);
void ArrayDivision(int n, float *x, double c);

// z[i] = x[i] + c y[i] (z may be x or y): the update of the conjugate gradient iterations.
void ArrayAddScaled(int n, const double *x, double c, const double *y, double *z);

// The sum of x[i] y[i]. The float form adds the exact products in double and rounds the sum
// through ClampToFloat.
double ArrayDot(int n, const double *x, const double *y);
float ArrayDot(int n, const float *x, const float *y);

// y[r] = ArrayDot(n, a[r], x) for r < m: the same sums, several rows' at a time so that their
// additions overlap.
void ArrayDots(int m, int n, const double *const *a, const double *x, double *y);

// The non-zero elements of x[0..n-1], and whether one of them is infinite or NaN; a vector of
// elements at a time on the instructions chosen at run time.
struct QorArrayCensus {
  int nonZeros;
  bool nonFinite;
};
QorArrayCensus ArrayCensus(int n, const double *x);

// y[j] = (...((y[j] + a[0][j] c[0]) + a[1][j] c[1]) + ...) + a[m-1][j] c[m-1] for j < n: the m
// terms of every element added in their order, with one load and store of y[j] per few terms.
// y overlaps none of the rows a[r]. The vector instructions are chosen at run time; every path
// performs the scalar operations, so the results are the same on each.
void ArrayAddTerms(int m, int n, const double *const *a, const double *c, double *y);

// For each row r < m and c = 0 .. w-1 in turn:
//   x[r][c] = (x[r][c] - (...((s[r][c] + x[r][0] t[c][0]) + x[r][1] t[c][1]) + ...
//                         + x[r][c-1] t[c][c-1])) / t[c][c]
// that is, X becomes the solution of X T^T = X - S for the lower triangle T (order w), each sum
// continuing s[r][c] in its order and subtracted whole before the division. x and s rows hold w
// elements. Rows run side by side, a vector of them at a time, on the instructions chosen at run
// time; every path performs the scalar operations, so the results are the same on each.
void ArrayLowerSolveRows(int m, int w, double *const *x, const double *const *s,
                         const double *const *t);

// The reflections I - 2 w_r w_r^T, r = 0 .. count-1 in turn, applied to columns jFirst .. jLast
// of the rows a[i]: for each column j, s = 2 (w_r[f] a[f][j] + ... + w_r[last] a[last][j]) with
// f = first[r], summed from 0 in increasing i, then a[i][j] = a[i][j] - s w_r[i] for
// i = f .. last. first is non-decreasing. A column passes through its rows once a reflection:
// the update by one reflection and the sum of the next share the pass, a vector of columns at
// a time, on the instructions chosen at run time; the results are the same on each path.
void ArrayReflectColumns(int count, const int *first, int last, const double *const *w, int jFirst,
                         int jLast, double *const *a);

// a[i] = a[i] - (f x[i] + g y[i]): the rank-two update of a symmetric reduction. a overlaps
// neither x nor y. Vector instructions as in ArrayAddTerms.
void ArraySubtractRankTwo(int n, double f, const double *x, double g, const double *y, double *a);

// (x[i], y[i]) = (x[i] c + y[i] s, y[i] c - x[i] s): the plane rotation of two rows that do not
// overlap. Vector instructions as in ArrayAddTerms.
void ArrayRotate(int n, double c, double s, double *x, double *y);

// Collects the terms of a stretch of n elements y[j], row a times c each, in their order, and
// adds them through ArrayAddTerms a group at a time; Flush adds the last ones.
class QorRowTerms {
 public:
  QorRowTerms(double *y, int n) : y_(y), n_(n) {}

  void Add(const double *a, double c) {
    a_[count_] = a;
    c_[count_] = c;
    if (++count_ == group) Flush();
  }

  void Flush() {
    ArrayAddTerms(count_, n_, a_, c_, y_);
    count_ = 0;
  }

 private:
  static constexpr int group = 8;
  double *y_;
  int n_;
  int count_ = 0;
  const double *a_[group];
  double c_[group];
};

// The largest (smallest) |x[i]|; *im, when not null, gets its 0-based position, the first one
// on ties. n <= 0: 0, and *im is left as it was.
double ArrayMaxAbs(int n, const double *x, int *im = nullptr);
double ArrayMinAbs(int n, const double *x, int *im = nullptr);

// The Euclidean norm of x[0..n-1]; n < 1 is reported and gives 0. The double form scales by
// the largest |x[i]| when the plain sum of squares could overflow or lose precision; the
// float form sums the squares in double and rounds through ClampToFloat.
double SqrtSumSqr(int n, const double *x);
float SqrtSumSqr(int n, const float *x);

// x clamped to [-3.4028235e38, 3.4028235e38] and rounded to float, so that it never becomes
// an infinity; ClampToDouble is its double counterpart and returns x unchanged.
float ClampToFloat(double x);
inline double ClampToDouble(double x) { return x; }

// The extreme of key(x[i]) over x[0..n-1], for any ordered element type: the first position
// whose key wins against that of every earlier element, given to *im when it is not null.
// n < 1 gives T() and leaves *im alone.
template <class T, class Key, class Wins>
T QorArrayExtreme(int n, const T *x, int *im, Key key, Wins wins) {
  if (n < 1) return T();
  int at = 0;
  T best = key(x[0]);
  for (int i = 1; i < n; i++) {
    T candidate = key(x[i]);
    if (!wins(candidate, best)) continue;
    best = candidate;
    at = i;
  }
  if (im) *im = at;
  return best;
}

// Ascending heap sort in place; the form with iS applies every exchange of x to iS too.
void ArraySort(int n, double *x);
void ArraySort(int n, double *x, int *iS);

// The heap sort behind ArraySort, for any ordered element type; iS may be null. The exchange
// sequence is fixed, equal values included, because it decides where the companion values of
// equal elements end up.
template <class T>
class QorHeapSort {
 public:
  QorHeapSort(T *x, int *iS) : x_(x), iS_(iS) {}

  void Sort(int n) {
    if (n < 2) return;
    BuildBySiftingUp(n);
    for (std::ptrdiff_t last = n - 1; last >= 1; --last) {
      Exchange(0, last);
      SiftDown(last);
    }
  }

 private:
  // Each element rises while it is not below its parent; equal values rise too.
  void BuildBySiftingUp(int n) {
    for (std::ptrdiff_t start = 1; start < n; ++start) {
      for (std::ptrdiff_t i = start; i > 0;) {
        std::ptrdiff_t parent = (i + 1) / 2 - 1;
        if (!(x_[i] >= x_[parent])) break;
        Exchange(i, parent);
        i = parent;
      }
    }
  }

  // Moves x[0] down within the heap x[0..size-1], always towards the larger child (the left
  // one when they are equal), while it is below that child.
  void SiftDown(std::ptrdiff_t size) {
    std::ptrdiff_t parent = 0;
    std::ptrdiff_t child = LargerChild(parent, size);
    while (child < size && x_[parent] < x_[child]) {
      Exchange(parent, child);
      parent = child;
      child = LargerChild(parent, size);
    }
  }

  std::ptrdiff_t LargerChild(std::ptrdiff_t parent, std::ptrdiff_t size) const {
    std::ptrdiff_t left = 2 * parent + 1;
    std::ptrdiff_t right = left + 1;
    return right < size && x_[left] < x_[right] ? right : left;
  }

  void Exchange(std::ptrdiff_t a, std::ptrdiff_t b) {
    std::swap(x_[a], x_[b]);
    if (iS_) std::swap(iS_[a], iS_[b]);
  }

  T *x_;
  int *iS_;
};

#endif
