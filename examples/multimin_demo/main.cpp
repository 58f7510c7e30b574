// multimin_demo: the simplex, robust and quasi-Newton minimizers on valleys, on objectives that
// integrate a stiff ODE or compute quadratures, the eigenpairs of a small symmetric matrix, the
// Gill-Murray step at an indefinite Hessian, and a table comparing the three minimizers.
#include "orvanum.h"
#include "problems.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

// Set up again for each problem of the comparison table.
QorMinimizationSimplex simplexMinimizer;
QorMinimizationRobust robustMinimizer;
QorMinimizationQuasiNewton quasiNewtonMinimizer;

namespace {

// A run with the solver's default limit, then its print-out under the title.
template <class Minimizer>
void RunAndPrint(Minimizer &minimizer, const char *title) {
  minimizer(0);
  minimizer.PrintTitled("%s", title);
}

void SteepValleys() {
  QorPrintMessage("\n\n\n* Example 3.1 *");
  QorVector x0(2, -2., 1.5);
  QorMinimizationSimplex s(x0, SteepValley);
  RunAndPrint(s, "s");
  QorMinimizationRobust r(x0, SteepValley);
  RunAndPrint(r, "r");
}

void Eigenpairs() {
  QorPrintMessage("\n\n\n* Example 3.2 *");
  QorPrintMessage("\nEigenvalues and Eigenvectors");
  // The ten values are the rows of the lower triangle of the order-4 matrix: 10; -7 2; 1 1 3; -5 4
  // 4 2.
  QorMatrixSymmetric A(4, 4, 10., -7., 2., 1., 1., 3., -5., 4., 4., 2.);
  QorVector v;
  QorMatrix V;
  A.GetEigenvaluesAndEigenvectors(&v, &V);
  for (int i = 1; i <= 4; ++i) {
    QorPrintMessage("\ne%d:%11.3e\n", i, v[i]);
    // V[j][i] runs down column i, so the vector printed under eigenvalue i is column i of V.
    for (int j = 1; j <= 4; ++j) QorPrintMessage("%11.3e", V[j][i]);
  }
}

// F(x) = x1 x2 - x1 + 2 x2, whose Hessian [[0, 1], [1, 0]] is indefinite.
double SaddleFunction(const QorVector &x) { return x[1] * x[2] - x[1] + 2. * x[2]; }

// The Newton correction d at xi from the negative gradient; true when it is exactly zero at an
// indefinite Hessian, that is at the saddle point.
bool NewtonCorrection(QorFactorizedGillMurray &G, const QorVector &xi, QorVector *d,
                      const char *title) {
  // b is minus the gradient of SaddleFunction: dF/dx1 = x2 - 1 and dF/dx2 = x1 + 2, so b = (1 -
  // x2, -2 - x1); it is zero only at the saddle (-2, 1).
  QorVector b(2, 1. - xi[2], -2. - xi[1]);
  Solve(G, b, d);
  d->PrintTitled("%s", title);
  // The comparison is with exact zero, so the result is true only when the solve returns d = (0,
  // 0) and G reports an indefinite matrix.
  return G.GetDefinitenessFlag() == -1 && (*d)[1] == 0. && (*d)[2] == 0.;
}

// xi1 is taken by value because both callers pass the temporary xi + d.
void PrintStep(QorVector &xi, QorVector xi1, const char *title) {
  xi.PrintTitled("xi");
  xi1.PrintTitled("%s", title);
  QorPrintMessage("\nFi %e Fi1 %e", SaddleFunction(xi), SaddleFunction(xi1));
}

void GillMurraySteps() {
  QorPrintMessage("\n\n\n* Example 3.3 *");
  QorPrintMessage("\nGill_Murray");
  // The Hessian [[0, 1], [1, 0]] of SaddleFunction, given by its lower triangle 0; 1 0.
  QorFactorizedGillMurray G(2, 2, 0., 1., 0.);
  QorVector d;
  // From (1, 1) the right-hand side is b = (0, -3), which is not zero, so the saddle test fails
  // here.
  QorVector xi(2, 1., 1.);
  if (NewtonCorrection(G, xi, &d, "Newton Correction d from 1.,1.")) {
    QorPrintMessage("\nSaddle point");
  } else {
    if (G.GetDefinitenessFlag() == -1)
      QorPrintMessage("\nNewton Correction Modified By Gill-Murray");
    // Scales d in place. The second NewtonCorrection call overwrites d, so this scaling does not
    // carry over.
    d *= 0.0001;
    PrintStep(xi, xi + d, "xi1 = xi + .0001d");
  }

  // The second start is the saddle point itself, where b = (0, 0).
  xi = QorVector(2, -2., 1.);
  if (NewtonCorrection(G, xi, &d, "Newton Correction d from -2.,1.")) {
    QorPrintMessage("\nSaddle point!!");
    G.corrections.PrintTitled("Diagonal Corrections c");
    // A zero Newton step cannot move away from the saddle, so d is replaced by the direction of
    // negative curvature before the step is printed.
    G.GetNegativeCurvatureDirection(&d);
    d.PrintTitled("Negative curvature");
    PrintStep(xi, xi + d, "xi1");
  }
}

void CurvedValley() {
  QorPrintMessage("\n\n\n* Example 3.4 *");
  QorVector x0(2, -1.2, 1.);
  // The same start is run through three set-ups: function values only, then with the analytic
  // gradient, then with the gradient and the Hessian.
  QorMinimizationQuasiNewton difference(x0, Rosenbrock);
  RunAndPrint(difference, "Results");
  QorWaitKey();
  QorMinimizationQuasiNewton gradient(x0, Rosenbrock, RosenbrockGradient);
  RunAndPrint(gradient, "Results");
  QorWaitKey();
  QorMinimizationQuasiNewton hessian(x0, Rosenbrock, RosenbrockGradient, RosenbrockHessian);
  RunAndPrint(hessian, "Results");

  QorPrintMessage("\n\n\n* Example 3.5 *");
  // The simplex is set up by the call operator after default construction here, and by the
  // constructor in the next run, from the same start.
  QorMinimizationSimplex setUp;
  setUp(x0, Rosenbrock);
  RunAndPrint(setUp, "Results");
  QorMinimizationSimplex constructed(x0, Rosenbrock);
  RunAndPrint(constructed, "Results");
}

void UndefinedAndIntegrated() {
  QorPrintMessage("\n\n\n* Example 3.6 *");
  // Logarithmic sets qorUnfeasible where its logarithm is undefined, so the minimizer used here is
  // the robust one.
  QorMinimizationRobust r(QorVector(2, 0.9, 0.5), Logarithmic);
  RunAndPrint(r, "QorMinimizationRobust Results");
  QorMinimizationSimplex s(QorVector(2, 0.5, 500.), BatchReactor);
  RunAndPrint(s, "Batch Results");
}

void ReactorDesign() {
  QorVector x0(6, 2.2, 2.1, 1.5, 0.6, 0.3, 4.0);
  // The flag is cleared before the trial evaluation, so a value left over from an earlier problem
  // cannot fail the feasibility test of the start.
  qorUnfeasible = 0;
  qorParallel = 0;
  const double f0 = ReactorCost(x0);
  if (qorUnfeasible == 1) QorFatalError("The starting point must be feasible");
  QorVector xL(6);
  // The first three bounds stay below 2.5, because above that point the rate function behind
  // ReactorCost is undefined.
  QorVector xU(6, 2.465, 2.465, 2.465, 1., 1., 100.);
  QorMinimizationRobust r(x0, f0, ReactorCost, &xL, &xU);
  const double start = QorClockSeconds();
  r(0);
  QorPrintMessage("\n\n\nSeconds: %e", QorClockSeconds() - start);
  r.PrintTitled("Results");
  QorWaitKey();

  QorVector lower(4), upper(4);
  // Assigning a scalar sets every element of upper to 10.
  upper = 10.;
  QorMinimizationRobust wood(QorVector(4), WoodType, lower, upper);
  RunAndPrint(wood, "Results");
}

void ComparisonTable() {
  QorPrintMessage("\n\n\n* Example 3.10 *");
  QorPrintMessage("\n No. n.v       Simplex            Robust        Quasi Newton");
  for (int k = 1; k <= 12; ++k) {
    ComparisonProblem p = GetComparisonProblem(k);
    const int n = p.start.Size();
    simplexMinimizer(p.start, p.f);
    simplexMinimizer(0);
    // Problem 10 is WoodType, and only this problem gets bounds, with upper = 10, for the robust
    // minimizer.
    if (k == 10) {
      QorVector lower(n), upper(n);
      upper = 10.;
      robustMinimizer(p.start, p.f, lower, upper);
    } else {
      robustMinimizer(p.start, p.f);
    }
    robustMinimizer(0);
    quasiNewtonMinimizer(p.start, p.f);
    quasiNewtonMinimizer(0);
    // For each problem, the row pairs each minimizer's iteration count with the minimum value it
    // reached.
    QorPrintMessage("\n %2d %2d %7d %9.1e %7d %9.1e %7d %9.1e", k, n,
                    simplexMinimizer.GetTotalIterations(), simplexMinimizer.GetQorMinimumF(),
                    robustMinimizer.GetIterations(), robustMinimizer.GetSolution(nullptr),
                    quasiNewtonMinimizer.GetTotalIterations(),
                    quasiNewtonMinimizer.GetQorMinimumF());
  }
}

}  // namespace

int main() {
  SteepValleys();
  Eigenpairs();
  GillMurraySteps();
  CurvedValley();
  UndefinedAndIntegrated();
  ReactorDesign();
  ComparisonTable();
  return 0;
}
