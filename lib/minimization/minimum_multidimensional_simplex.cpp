// The simplex method of the multidimensional minimizers. The n+1 vertices are xBest, xWorst,
// xSecondWorst and the positions 1 to n-2 of `vertex`; position 0 is free between the steps.

#include <cmath>
#include <cstring>

#include "minimization/minimum_multidimensional.h"

namespace {

const char *const simplexTaskNames[] = {"REFLECTION",          "EXPANSION",
                                        "CONTRACTION",         "REVERSE_CONTRACTION",
                                        "SIMPLEX_CONTRACTION", "REINITIALIZATION"};

}  // namespace

signed char QorMinimumMultidimensional::SimplexMethod(int maxIter) {
  Trace("SimplexMethod");
  if (exitCause == 0) return 0;
  maxIterations = maxIter;
  if (iterTotal != 1 && fToll >= fBest) return exitCause = 3;
  if (maxIterations < 1) maxIterations = 50000;
  iterInCall = 0;
  // A best value that is not a number is never improved on.
  if (std::isnan(fBest)) return exitCause = 0;
  for (;;) {
    if (qorStopAll == 1) {
      qorStop = 1;
      return exitCause = -1;
    }
    exitCause = ControlQorSimplex();
    if (exitCause == 1 || exitCause == 3) return exitCause;
    if (exitCause == 2 || exitCause == 4) simplexTask = REINITIALIZATION;
    if (SimplexSubTask()) return exitCause;
    if (iterInCall > maxIterations) return exitCause = 1;
  }
}

bool QorMinimumMultidimensional::SimplexSubTask() {
  SubTaskTrace(simplexTaskNames[simplexTask]);
  switch (simplexTask) {
    case REFLECTION:
      return Reflection();
    case EXPANSION:
      Expansion();
      return false;
    case CONTRACTION:
      Contraction(xReflection);
      return false;
    case REVERSE_CONTRACTION:
      Contraction(xWorst);
      return false;
    case SIMPLEX_CONTRACTION:
      SimplexContraction();
      simplexTask = REFLECTION;
      return false;
    default:
      return Reinitialization();
  }
}

bool QorMinimumMultidimensional::Reflection() {
  Difference(xBaricenter, xWorst, &xShift);
  Sum(xBaricenter, xShift, &xReflection);
  fReflection = Evaluate(xReflection);
  if (fReflection < fBest) {
    simplexTask = EXPANSION;
  } else if (fReflection < fSecondWorst) {
    Insert(xReflection, fReflection);
    Baricenter();
  } else if (fReflection < fWorst) {
    simplexTask = CONTRACTION;
  } else if (fReflection >= fWorst) {
    simplexTask = REVERSE_CONTRACTION;
  } else {
    exitCause = 57;
    return true;
  }
  return false;
}

void QorMinimumMultidimensional::Expansion() {
  Product(2.0, xReflection, &xShift);
  Difference(xShift, xBaricenter, &xExpansion);
  fExpansion = Evaluate(xExpansion);
  if (fExpansion <= fReflection) {
    Insert(xExpansion, fExpansion);
  } else {
    Insert(xReflection, fReflection);
  }
  Baricenter();
  simplexTask = REFLECTION;
}

// The point halfway between the barycentre and p; the same point as last time means the
// contractions no longer help, and so does a point worse than the worst vertex.
void QorMinimumMultidimensional::Contraction(const QorVector &p) {
  Difference(p, xBaricenter, &xShift);
  xShift *= 0.5;
  xShift += xBaricenter;
  if (xShift.Size() == xContraction.Size() &&
      std::memcmp(xShift.FirstElementAddress(), xContraction.FirstElementAddress(),
                  sizeof(double) * xShift.Size()) == 0) {
    contractedVertices = 0;
    simplexTask = SIMPLEX_CONTRACTION;
    return;
  }
  xContraction = xShift;
  fContraction = Evaluate(xContraction);
  if (fContraction > fWorst) {
    contractedVertices = 0;
    simplexTask = SIMPLEX_CONTRACTION;
    return;
  }
  // The barycentre follows when the point displaced the worst vertex from the others, which
  // is when it is below the second-worst value from before the insertion.
  const double secondWorstBefore = fSecondWorst;
  Insert(xContraction, fContraction);
  if (fContraction < secondWorstBefore) Baricenter();
  simplexTask = REFLECTION;
}

bool QorMinimumMultidimensional::Reinitialization() {
  if (reinitCount >= 1 && std::fabs(fBest) >= 0.95 * std::fabs(fLastReinit)) return true;
  if (reinitCount >= 3) {
    exitCause = 0;
    return true;
  }
  fLastReinit = fBase = fBest;
  xBase = xBest;
  reinitCount++;
  storedVertices = 0;
  InitializeSimplex();
  return false;
}

void QorMinimumMultidimensional::AllocateSimplex() {
  vertex.assign(numVariables - 1, QorVector());
  fVertex.assign(numVariables - 1, 0.0);
  storedVertices = 0;
}

void QorMinimumMultidimensional::InitializeSimplex() {
  Trace("InitializeSimplex");
  const int n = numVariables;
  simplexTask = REFLECTION;
  xBest = xBase;
  fBest = fBase;
  stepRel = 0.1;
  stepAbs = 0.01;
  qorStop = 0;
  // Only a simplex built at set-up that converged at once: the first rebuild is larger.
  if (iterTotal == n + 1) {
    stepRel = 10;
    stepAbs = 1;
  }
  for (vertexIndex = 1; vertexIndex <= n; ++vertexIndex) {
    const int k = vertexIndex;
    xMin = xBase;
    xMin[k] = xBase[k] + std::fabs(xBase[k]) * stepRel + stepAbs;
    fSolution = Evaluate(xMin);
    Classify(k == 1, xMin, fSolution, &storedVertices);
  }
  FindSL();
  Baricenter();
  exitCause = 1;
}

void QorMinimumMultidimensional::Classify(bool first, const QorVector &v, double fv, int *stored) {
  if (first) {
    if (fv < fBest) {
      xWorst = xBest;
      fWorst = fBest;
      xBest = v;
      fBest = fv;
    } else {
      xWorst = v;
      fWorst = fv;
    }
    return;
  }
  const int s = (*stored)++;
  if (fv < fBest) {
    vertex[s] = xBest;
    fVertex[s] = fBest;
    xBest = v;
    fBest = fv;
  } else if (fv > fWorst) {
    vertex[s] = xWorst;
    fVertex[s] = fWorst;
    xWorst = v;
    fWorst = fv;
  } else {
    vertex[s] = v;
    fVertex[s] = fv;
  }
}

signed char QorMinimumMultidimensional::ControlQorSimplex() {
  Trace("ControlQorSimplex");
  if (fToll >= fBest) return 3;
  Difference(xBaricenter, xWorst, &xShift);
  if (xShift.NormInfinity() <= xTolAbs + xTolRel * xBaricenter.NormInfinity()) return 2;
  if (iterInCall >= maxIterations) return 1;
  if (std::fabs(fBest - fWorst) <= 1.192e-7 * std::fabs(fBest)) return 4;
  return -1;
}

// The largest value above fBest among the positions, the first of equal values; its position
// then takes position 0's vertex.
void QorMinimumMultidimensional::FindSL() {
  Trace("FindSL");
  int p = 0;
  if (numVariables > 2) {
    int largest = -1;
    for (int i = 0; i <= numVariables - 2; ++i) {
      if (fVertex[i] > fBest && (largest < 0 || fVertex[i] > fVertex[largest])) largest = i;
    }
    if (largest > 0) p = largest;
  }
  xSecondWorst = vertex[p];
  fSecondWorst = fVertex[p];
  if (p != 0) {
    vertex[p] = vertex[0];
    fVertex[p] = fVertex[0];
  }
}

void QorMinimumMultidimensional::Baricenter() {
  Trace("Baricenter");
  Sum(xBest, xSecondWorst, &xBaricenter);
  for (int i = 1; i <= numVariables - 2; ++i) xBaricenter += vertex[i];
  xBaricenter /= numVariables;
}

void QorMinimumMultidimensional::Insert(const QorVector &x, double fx) {
  Trace("Insert");
  if (fx < fBest) {
    xWorst = xSecondWorst;
    fWorst = fSecondWorst;
    vertex[0] = xBest;
    fVertex[0] = fBest;
    xBest = x;
    fBest = fx;
    FindSL();
  } else if (fSecondWorst < fx && fx < fWorst) {
    xWorst = x;
    fWorst = fx;
  } else if (fBest <= fx && fx < fSecondWorst) {
    xWorst = xSecondWorst;
    fWorst = fSecondWorst;
    vertex[0] = x;
    fVertex[0] = fx;
    FindSL();
  }
}

// Every vertex but the best moves away from it by half its distance: v + 0.5 (v - xBase).
void QorMinimumMultidimensional::SimplexContraction() {
  Trace("SimplexContraction");
  xBase = xBest;
  fBase = fBest;
  for (contractionIndex = -1; contractionIndex <= numVariables - 2; ++contractionIndex) {
    const int j = contractionIndex;
    const QorVector &v = j == -1 ? xWorst : j == 0 ? xSecondWorst : vertex[j];
    Difference(v, xBase, &xShift);
    xShift *= 0.5;
    Sum(v, xShift, &xMin);
    fSolution = Evaluate(xMin);
    Classify(j == -1, xMin, fSolution, &contractedVertices);
  }
  FindSL();
  Baricenter();
}
