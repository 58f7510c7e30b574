// monomin_demo: the Fibonacci interval formulas, a golden-section search written out by hand,
// the one-dimensional minimizer on six functions and on a problem object, and the maxima of a
// component of two ODE solutions, bracketed step by step and then refined by the minimizer.
#include <cmath>

#include "orvanum.h"
#include "problems.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

// Built before the library's start-up code, so before the output file is open.
QorOdeStiff ode1;
QorVector yWork;
QorOdeStiff ode2;

namespace {

// Minus the component of the solution that the minimizer maximizes; the points asked for lie
// inside the last step, which the solver answers by interpolation.
double MinusY2(double t) {
  yWork = ode1(t);
  return -yWork[2];
}

double MinusY1(double t) {
  yWork = ode2(t);
  return -yWork[1];
}

void FibonacciFigures() {
  QorPrintMessage("\n\nThe Final Interval with L1 = %e\ndelta = %e \nand %d points is: %e", 18., 1.,
                  4, QorFibonacci(18, 1, 4));
  QorVector v;
  QorFibonacci(18, 1, 4, &v);
  QorPrintMessage("\n\nThe Intervals with L1 = %e\ndelta = %e \nand %d points are:", 18., 1., 4);
  v.PrintTitled("Intervals");
  double final = 5;
  QorPrintMessage("\nThe maximum required final interval is: %e\nwith L1 = %e and delta = %e",
                  final, 18., 1.);
  QorPrintMessage("\nThe number of points required is: %d",
                  QorFibonacciNumberOfSteps(18, 1, &final));
  QorPrintMessage("\nThe final interval obtained is: %e\n", final);
}

// Golden-section search of Problem 3 on [0, 2 pi]: the bracket shrinks by 1 / tau at each
// step, and the one point kept inside it is the one with the lower value.
void GoldenSection() {
  double tA = 0, tB = 2 * pi;
  const double tau = (std::sqrt(5.) + 1) / 2;
  const double L = tB - tA;
  double d = L / tau;
  double x1 = tB - d, x2 = tA + d;
  double f1 = Problem3(x1), f2 = Problem3(x2);
  int evaluations = 2;
  const double tol = std::sqrt(std::ldexp(1., -52)) / 2;
  double tSolution = 0, ySolution = 0;
  for (int i = 1; i <= 19; ++i) {
    const bool keepLeft = f1 < f2;
    if (keepLeft) {
      tSolution = x1;
      ySolution = f1;
      tB = x2;
      x2 = x1;
      f2 = f1;
    } else {
      tSolution = x2;
      ySolution = f2;
      tA = x1;
      x1 = x2;
      f1 = f2;
    }
    if (i == 19) break;
    d /= tau;
    if (d < tol * (std::fabs(tA) + std::fabs(tB))) {
      d *= tau;
      break;
    }
    if (keepLeft) {
      x1 = tB - d;
      f1 = Problem3(x1);
    } else {
      x2 = tA + d;
      f2 = Problem3(x2);
    }
    ++evaluations;
  }
  QorPrintMessage("\nNo. Iterations %d", evaluations);
  QorPrintMessage("\ntA        %25.14e", tA);
  QorPrintMessage("\ntB        %25.14e", tB);
  QorPrintMessage("\nAlfa      %25.14e", d / L);
  QorPrintMessage("\ntSolution %25.14e", tSolution);
  QorPrintMessage("\nySolution %25.14e", ySolution);
}

void MonoObjectExample() {
  QorPrintMessage("\n\n\n* Examples of QorMinimizationMonoObject initialisations *");
  MyMinimizationMonoObject problem(10);
  QorMinimizationMonoObject minimizer;
  minimizer(1, 4, &problem);
  minimizer(100);
  minimizer.PrintTitled("Results");
  QorWaitKey();
}

void Problems() {
  struct Problem {
    double tLeft, tRight;
    QorMonoFunction y;
  };
  const Problem problems[] = {{-0.5, 0.5, Problem1},
                              {6, 9.9, Problem2},
                              {0, 2 * pi, Problem3},
                              {0, 1, Problem4},
                              {0.5, 2.5, Problem5}};
  QorMinimizationMono minimizer;
  for (int N = 1; N <= 5; ++N) {
    const Problem &p = problems[N - 1];
    QorPrintMessage("\nProblem %d", N);
    minimizer(p.tLeft, p.tRight, p.y);
    minimizer(100);
    minimizer.PrintTitled("Results Problem%d", N);
  }
}

// Steps the solver mesh point by mesh point until the derivative of the component turns
// negative (or tLimit is passed), then maximizes the component on the last step.
void FindMaximum(QorOdeStiff &ode, QorVector &y0, QorOdeSystemFunction rhs, int component,
                 double tLimit, bool pause, QorMonoFunction minusComponent) {
  ode(y0, 0, rhs);
  QorVector y = ode(1e-15);
  double t = ode.GetTInMeshPoint();
  QorVector yMesh = ode.GetYInMeshPoint();
  QorVector y1Mesh = ode.GetY1InMeshPoint();
  // Set as the loop would set them, so that a first step past the maximum still brackets.
  double tPrevious = t;
  QorVector yPrevious = yMesh;
  while (y1Mesh[component] >= 0) {
    const double tNext = t + 1e-10;
    if (tNext > tLimit) {
      QorShowWarning("No solution");
      break;
    }
    yPrevious = yMesh;
    tPrevious = t;
    if (pause) QorWaitKey();
    y = ode(tNext);
    t = ode.GetTInMeshPoint();
    yMesh = ode.GetYInMeshPoint();
    y1Mesh = ode.GetY1InMeshPoint();
  }
  QorPrintMessage("\nt0 %e %e tNext %e %e", tPrevious, yPrevious[1], t, yMesh[1]);
  QorMinimizationMono minimizer(tPrevious, t, minusComponent, -yPrevious[component],
                                -yMesh[component]);
  minimizer(100);
  minimizer.PrintTitled("Results");
  QorWaitKey();
  const double tSolution = minimizer.GetTSolution();
  y = ode(tSolution);
  y.PrintTitled("\n y in %e", tSolution);
}

}  // namespace

int main() {
  FibonacciFigures();
  GoldenSection();

  QorMinimizationMono example(-1, 4, Example);
  example(100);
  example.PrintTitled("Results");

  MonoObjectExample();
  Problems();

  QorPrintMessage("\n\nFindMaximum");
  QorVector y01(4, 1., 0.1, 0., 0.);
  FindMaximum(ode1, y01, Rhs1, 2, 3, true, MinusY2);
  QorWaitKey();
  QorVector y02(2, 1.2, 2.5);
  FindMaximum(ode2, y02, Rhs2, 1, 200, false, MinusY1);
  return 0;
}
