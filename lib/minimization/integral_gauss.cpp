#include "minimization/integral_gauss.h"

#include <cmath>

#include "foundation/threads.h"

namespace {

const char *const classText = "QorIntegralGauss class\n";

constexpr int numNodes = 15;
// The Kronrod nodes on [-1, 1] in ascending order and their weights; the Gauss rule uses the
// even positions 2, 4, ..., 14. The published constants to 15 significant digits.
// clang-format off
constexpr double kronrodNode[numNodes + 1] = {0,
    -0.991455371120813, -0.949107912342759, -0.864864423359769, -0.741531185599394,
    -0.586087235467691, -0.405845151377397, -0.207784955007898, 0,
    0.207784955007898,  0.405845151377397,  0.586087235467691,  0.741531185599394,
    0.864864423359769,  0.949107912342759,  0.991455371120813};
constexpr double kronrodWeight[numNodes + 1] = {0,
    0.022935322010529, 0.063092092629979, 0.10479001032225,  0.140653259715525,
    0.169004726639267, 0.190350578064785, 0.204432940075298, 0.209482141084728,
    0.204432940075298, 0.190350578064785, 0.169004726639267, 0.140653259715525,
    0.10479001032225,  0.063092092629979, 0.022935322010529};
constexpr double gaussWeight[numNodes + 1] = {0,
    0, 0.12948496616887,  0, 0.279705391489277, 0, 0.381830050505119, 0, 0.417959183673469,
    0, 0.381830050505119, 0, 0.279705391489277, 0, 0.12948496616887,  0};
// clang-format on

}  // namespace

QorIntegralGauss::QorIntegralGauss(QorMonoFunction function, int maxCalls)
    : tolRel(0.1 * std::sqrt(1e-14)),
      maxFunctionCalls(maxCalls < 0 ? 100000 : maxCalls),
      f(function) {
  if (hMin < 1e-50) hMin = 1e-50;
  if (tolAbs < 1e-50) tolAbs = 1e-50;
  if (tolRel < 1e-12) tolRel = 1e-12;
  if (f == nullptr) QorFatalError("%s Error in Initialization", classText);
}

double QorIntegralGauss::operator()(double a, double b) {
  if (f == nullptr) {
    QorFatalError("%s Error in Initialization", classText);
    return 0;
  }
  // The thread count reported, whatever the load; the nodes' team is decided from their
  // measured cost.
  threads = QorEnabledThreadCount();
  ChangeDimensions(numNodes, &nodes);
  ChangeDimensions(numNodes, &values);
  if (nodes.Size() != numNodes || values.Size() != numNodes) return 0;
  double lo = a < b ? a : b, hi = a < b ? b : a;
  if (functionCalls != 0 && lo == tA && hi == tB) return integral;
  tA = lo;
  tB = hi;
  width = hi - lo;
  if (lo == hi) return integral = 0;
  return integral = Integrate(lo, hi);
}

// The values at the nodes in the runtime's static schedule where that pays, else in order on
// the calling thread.
void QorIntegralGauss::EvaluateNodes() {
  QorShareEvaluations(&cost, numNodes, threads, QorSplitRule::balanced,
                      [&](int, int first, int last) {
                        for (int j = first; j <= last; ++j) values[j] = f(nodes[j]);
                      });
}

double QorIntegralGauss::Integrate(double a, double b) {
  double h = b - a;
  // After a report that returns, the subinterval is accepted as it is: halving further could
  // not end.
  bool giveUp = false;
  if (std::fabs(h) < hMin || std::fabs(h) < 1e-13 * (std::fabs(a) + std::fabs(b))) {
    QorFatalError("\n%sh is too small = %e", classText, h);
    giveUp = true;
  }
  double half = 0.5 * h, c = 0.5 * (a + b);
  for (int j = 1; j <= numNodes; ++j) nodes[j] = c + half * kronrodNode[j];
  EvaluateNodes();
  double K = 0, G = 0;
  for (int j = 1; j <= numNodes; ++j) K += kronrodWeight[j] * values[j];
  for (int j = 2; j <= numNodes; j += 2) G += gaussWeight[j] * values[j];
  functionCalls += numNodes;
  double resK = half * K, resG = half * G;
  double err = std::pow(200 * std::fabs(resK - resG), 1.5);
  bool accepted = err < tolRel * (std::fabs(resK) + tolAbs + sumAbs) + tolAbs * h / width;
  if (!accepted && !giveUp && functionCalls > maxFunctionCalls) {
    QorFatalError("\nThe number of iterations is\t%d > MAX", functionCalls);
    giveUp = true;
  }
  if (accepted || giveUp) {
    sumAbs += std::fabs(resK);
    return resK;
  }
  return Integrate(a, a + half) + Integrate(a + half, b);
}

void QorIntegralGauss::QorPrint() {
  QorPrintMessage("\n\nQorIntegralGauss class");
  QorPrintMessage("\nThreads Number = %2d", threads);
  QorPrintMessage("\ntA = %22.14e", tA);
  QorPrintMessage("\ntB = %22.14e", tB);
  QorPrintMessage("\nFunction Calls = %6d", functionCalls);
  QorPrintMessage("\nIntegral Value = %22.14e", integral);
}
