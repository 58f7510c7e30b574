// One integration step of the engine: the first step size, the step driver with its error test
// and failure reactions, prediction and update of the Nordsieck array, and the choice of the
// next order and step.
#include <cmath>

#include "foundation/array_kernels.h"
#include "foundation/messages.h"
#include "ode/ode_stiff.h"

namespace {

constexpr double eps52 = 2.220446049250313e-16;
constexpr double epsF = 1.1920928955078125e-07;
// Corrector or error-test failures within one step that end the integration.
constexpr int failuresInStepLimit = 50;

// target += c source over elements 1..n.
void AddMultiple(double c, const QorVector &source, QorVector *target) {
  const double *from = source.Elements();
  double *to = target->Elements();
  for (int i = 1, n = target->Size(); i <= n; ++i) to[i] += c * from[i];
}

// The step ratio of a candidate order scaled back from its safety factor: 0.75 times the ratio
// before that factor; a factor worn down to 0 gives 0 rather than 0 / 0.
double ChosenScale(double ratio, double factor) {
  return ratio == 0 || factor == 0 ? 0 : 0.75 / factor * ratio;
}

}  // namespace

bool QorOdeMultiValue::InitialStepSize() {
  Task("InitialStepSize");
  double hHigh = 1e-4, hLow = eps52;
  if (t0 != 0) {
    hHigh = std::fabs(t0);
    hLow = 100 * eps52 * std::fabs(t0);
  }
  if (!ErrorWeightQorVector(y0)) return false;
  double step = 0.5 / (ErrorControl(f) + epsF);
  // Written so that a NaN from f falls back to the smallest step.
  if (!(step > hLow)) step = hLow;
  if (step > hHigh) step = hHigh;
  h0 = tOut - t0 < 0 ? -step : step;
  return true;
}

void QorOdeMultiValue::DriverStep() {
  Task("DriverStep");
  convergenceFailuresInStep = errorFailuresInStep = 0;
  converged = errorTestPassed = 1;
  if (orderChange != 1 || hChange != 1) constantSteps = 0;
  order = orderInNextStep;
  orderChange = 1;
  if (numSteps < 10)
    hGrowthMax = 1000;
  else if (numSteps == 10)
    hGrowthMax = 2;
  else if (numSteps < 20)
    hGrowthMax = 10;
  else
    hGrowthMax = 2;

  for (;;) {
    if (hChange != 1) RescaleNordsieck();
    hArray = h = hInNextStep;
    if (std::fabs(h) < epsF * hMin) {
      Fail(-6);
      return;
    }
    t = tPrevious + h;
    if (t == tPrevious) {
      Fail(-6);
      return;
    }
    if (stopOnSumY1 == 1) {
      Division(z[1], h, &w);
      if (w.Norm1() < sumY1Threshold) {
        calculationState = 11;
        return;
      }
    }
    MultiValueStep();
    if (calculationState == 10) return;
    // The step limit compares magnitudes, so that it also holds backward.
    bool atHMin = eps52 * std::fabs(hMin) >= std::fabs(std::fabs(h) - hMin);
    if (converged == 0) {
      ++convergenceFailuresInStep;
      ++numConvergenceFailures;
      if (convergenceFailuresInStep >= failuresInStepLimit) {
        Fail(-5);
        return;
      }
      if (atHMin) {
        Fail(-6);
        return;
      }
      WhatToDoInCaseOfConvergenceFailure();
      continue;
    }
    ++numConvergenceSuccesses;
    double errorNorm = ErrorControl(zPredicted[order + 1]) * errorFactor[order];
    ratioSame = errorNorm;
    if (errorNorm <= 1) {
      AcceptStep();
      return;
    }
    if (!AfterErrorTestFailure(errorNorm)) return;
  }
}

// z[j] *= hScale^j for the new step hInNextStep.
void QorOdeMultiValue::RescaleNordsieck() {
  hScale = hInNextStep / hArray;
  double power = 1;
  for (int j = 1; j <= order; ++j) {
    power *= hScale;
    z[j] *= power;
  }
  ClipIntoBounds(&z[0]);
  constantSteps = 0;
  hChange = 1;
}

void QorOdeMultiValue::AcceptStep() {
  const int q = order;
  ++numErrorSuccesses;
  hInNextStep = hLast = hArray = h;
  errorTestPassed = 1;
  orderInNextStep = q;
  orderChange = hChange = 1;
  if (subTaskTrace > 0) QorPrintMessage("\n    *** OdeSubTask: H_CONST h %e ORDER_CONST %d", h, q);
  ConvergenceRate();
  if (errorFailuresInStep > 0 || convergenceFailuresInStep > 0) {
    errorFailuresInStep = convergenceFailuresInStep = 0;
  } else {
    ++constantSteps;
    if (constantSteps > q + 1) NewOrderNewH();
  }
  for (int j = 0; j <= q + 2; ++j) z[j] = zPredicted[j];
  ClipIntoBounds(&z[0]);
  StepPrints();
  if (orderChange == 1 && hChange == 1) ++numHAndOrderConstant;
}

// The step is cut after a failed error test, possibly with a lower order; false when the
// integration must stop.
bool QorOdeMultiValue::AfterErrorTestFailure(double errorNorm) {
  const int q = order;
  ++errorFailuresInStep;
  ++numErrorFailures;
  errorTestPassed = 0;
  if (errorFailuresInStep >= failuresInStepLimit) {
    Fail(-4);
    return false;
  }
  if (eps52 * std::fabs(hMin) >= std::fabs(std::fabs(h) - hMin)) {
    Fail(-6);
    return false;
  }
  hGrowthMax = 1;
  ratioSame = 0.8 * std::pow(1 / errorNorm, 1.0 / (q + 1));
  hScale = ratioSame;
  ratioDown = 0;
  if (q > minOrder) {
    double lowerNorm = ErrorControl(zPredicted[q]) * errorFactor[q - 1];
    ratioDown = 0.8 * std::pow(1 / (lowerNorm + epsF), 1.0 / q);
    if (ratioDown > ratioSame) {
      order = q - 1;
      orderChange = 0;
      hScale = ratioDown;
    }
  }
  // Written so that a NaN ratio gives the largest cut.
  if (!(hScale <= 0.5)) hScale = 0.5;
  if (hScale < hMin / std::fabs(h)) hScale = hMin / std::fabs(h);
  if (hScale < 0.001) hScale = 0.001;
  if (order == 1 && hScale < 0.1 && numSteps > 10 && tDerivative != tPrevious) RefreshDerivative();
  hInNextStep = h * hScale;
  hChange = 0;
  const double fSeconds = SystemSeconds(), solveSeconds = SolveSeconds();
  if (fSeconds <= 0.1 && 3 * fSeconds < solveSeconds && solveSeconds > 0.1) hInNextStep *= 0.9;
  if (100 * fSeconds < solveSeconds && solveSeconds > 1) hInNextStep *= 0.9;
  ++numHDecrements;
  if (subTaskTrace > 0) QorPrintMessage("\n    *** OdeSubTask: H_DECREASED h %e", hInNextStep);
  return true;
}

// z[1] rebuilt from an exact evaluation of f at the last accepted point.
void QorOdeMultiValue::RefreshDerivative() {
  CallSystem(z[0], tPrevious, w);
  Product(h, w, &z[1]);
  tDerivative = tPrevious;
}

void QorOdeMultiValue::MultiValueStep() {
  Task("MultiValueStep");
  Predict();
  BoundPrediction();
  FindCorrection();
  if (calculationState == 10 || calculationState == 11 || converged == 0) return;
  Update();
}

// zPredicted = z times the upper-triangular matrix of binomial coefficients.
void QorOdeMultiValue::Predict() {
  const int q = order;
  for (int j = 0; j <= q; ++j) zPredicted[j] = z[j];
  for (int k = 0; k < q; ++k)
    for (int j = q - 1; j >= k; --j)
      ArraySum(numVariables, zPredicted[j].FirstElementAddress(),
               zPredicted[j + 1].FirstElementAddress());
}

// A predicted component beyond its bound, but within reach of it, starts on the bound.
void QorOdeMultiValue::BoundPrediction() {
  if (constraintKind == 0) return;
  const int q = order;
  for (int i = 1; i <= numVariables; ++i) {
    double bound;
    double p = zPredicted[0][i];
    if ((constraintKind & 1) && yMin[i] > p) {
      bound = yMin[i];
    } else if ((constraintKind & 2) && yMax[i] < p) {
      bound = yMax[i];
    } else {
      continue;
    }
    if (!(std::fabs(p - bound) * errorWeightQorVector[i] < numVariables)) continue;
    zPredicted[0][i] = bound;
    zPredicted[1][i] = bound - z[0][i];
    for (int j = 2; j <= q; ++j) zPredicted[j][i] = 0;
  }
}

// The converged correction e applied to the predicted array, with the bounds kept, and the
// difference rows of the error estimates.
void QorOdeMultiValue::Update() {
  const int q = order;
  const double l0 = l[0][q];
  QorVector &dy = w;
  Product(l0, e, &dy);
  for (int i = 1; i <= numVariables; ++i) {
    double bound;
    if ((constraintKind & 1) && zPredicted[0][i] + dy[i] < yMin[i]) {
      bound = yMin[i];
    } else if ((constraintKind & 2) && zPredicted[0][i] + dy[i] > yMax[i]) {
      bound = yMax[i];
    } else {
      continue;
    }
    e[i] = bound - z[0][i] - zPredicted[1][i];
    zPredicted[0][i] = bound - dy[i];
    if ((constraintKind & 1) && zPredicted[0][i] < yMin[i]) zPredicted[0][i] = yMin[i];
    if ((constraintKind & 2) && zPredicted[0][i] > yMax[i]) zPredicted[0][i] = yMax[i];
  }
  zPredicted[0] += dy;
  zPredicted[1] += e;
  for (int j = 2; j <= q; ++j) AddMultiple(l[j][q], e, &zPredicted[j]);
  Difference(zPredicted[q], z[q], &zPredicted[q + 1]);
  zPredicted[q + 1] /= q + 1;
  if (constantSteps >= q) {
    Difference(zPredicted[q + 1], z[q + 1], &zPredicted[q + 2]);
    zPredicted[q + 2] /= q + 2;
  }
}

void QorOdeMultiValue::NewOrderNewH() {
  Task("NewOrderNewH");
  const int q = order;
  ratioUp = ratioDown = 0;
  if (q > minOrder && orderChange != 2) {
    double lowerNorm = ErrorControl(zPredicted[q]) * errorFactor[q - 1];
    ratioDown = std::pow(1 / (lowerNorm + epsF), 1.0 / q) * (safety[q - 1] - safetyDown);
  }
  ratioSame = std::pow(1 / (ratioSame + epsF), 1.0 / (q + 1)) * safety[q];
  if (q < maxOrder && orderChange != 0) {
    double higherNorm = ErrorControl(zPredicted[q + 2]) * errorFactor[q + 1];
    ratioUp = std::pow(1 / (higherNorm + epsF), 1.0 / (q + 2)) * (safety[q + 1] - safetyUp);
  }
  int choice;
  if (ratioSame < ratioDown && ratioUp < ratioDown)
    choice = -1;
  else if (ratioDown < ratioSame && ratioUp < ratioSame)
    choice = 0;
  else
    choice = 1;
  if (forcedOrderMode == 1) {
    if (++forcedCount >= 2000)
      forcedOrderMode = 0;
    else
      choice = 0;
  }
  if (choice < 0) {
    orderInNextStep = q - 1;
    orderChange = 0;
    hScale = ChosenScale(ratioDown, safety[q - 1] - safetyDown);
  } else if (choice == 0) {
    orderInNextStep = q;
    orderChange = 1;
    hScale = ChosenScale(ratioSame, safety[q]);
  } else {
    orderInNextStep = q + 1;
    orderChange = 2;
    hScale = ChosenScale(ratioUp, safety[q + 1] - safetyUp);
  }
  double scl = SlowSolutionThreshold();
  if (subTaskTrace > 0)
    QorPrintMessage("\n    *** OdeSubTask: step %d h %e hScale %e scl %e",
                    static_cast<int>(numSteps), h, hScale, scl);
  ApplyStepChoice(scl);
  if (hChange == 2) ++numHIncrements;
  if (hChange == 0) ++numHDecrements;
}

// The gain a new step must offer before G is factored again: more when linear solutions cost
// much more than evaluations of f.
double QorOdeMultiValue::SlowSolutionThreshold() {
  double scl = 1.2;
  const double fSeconds = SystemSeconds(), solveSeconds = SolveSeconds();
  if (fSeconds < 0.1 && 3 * fSeconds < solveSeconds && solveSeconds > 0.1) scl = 2;
  if (100 * fSeconds < solveSeconds && solveSeconds > 1 && slowCount <= 100) {
    ++slowCount;
    scl = 12;
    if (numSteps > 10) hGrowthMax = 10;
  }
  if (slowCount >= 100) {
    scl = 2;
    hGrowthMax = 2;
  }
  return scl;
}

void QorOdeMultiValue::ApplyStepChoice(double scl) {
  const int q = order;
  if (scl > hScale) {
    hScale = 1;
    ++keepCount;
    hInNextStep = h;
    slowCount = 0;
    hChange = 1;
    orderInNextStep = q;
    orderChange = 1;
  } else {
    keepCount = 0;
    if (hScale > hGrowthMax) hScale = hGrowthMax;
    hChange = 2;
    hInNextStep = hScale * h;
    if (std::fabs(hInNextStep) > hMax) hInNextStep = h < 0 ? -hMax : hMax;
  }
  bool stagnating =
      numSteps != 0 && numSteps % 1000 == 0 && (std::fabs(h) < 1e-7 || std::fabs(h) < 1e-5 * t);
  if ((keepCount > 500 || stagnating) && q > minOrder) {
    hScale = 0.5;
    forcedOrderMode = 1;
    forcedCount = 0;
    hInNextStep = 0.5 * h;
    orderInNextStep = minOrder;
    orderChange = 0;
    hChange = 0;
  }
}
