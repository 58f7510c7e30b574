// root_demo: previsions by point interpolation, the bracketing root finder built in its four
// ways and run step by step, three engineering equations, and the time at which a component
// of an ODE solution falls to a given value.
#include <cmath>

#include "orvanum.h"
#include "problems.h"

const QorProgramProfile qorProgramProfile = qorProfileSerialWithConstants;

// Built before the library's start-up code, so before the output file is open.
QorOdeStiff ode;
QorVector yEvent;

namespace {

// y1(t) - 0.7; the points asked for lie inside the last step, which the solver answers by
// interpolation.
double Event(double t) {
  yEvent = ode(t);
  return yEvent[1] - 0.7;
}

void PrintPrevisions(const char *title, const QorVector &P) {
  QorPrintMessage("%s", title);
  QorPrintMessage("\n%d %25.14e", 1, P[1]);
  for (int i = 2; i <= P.Size(); ++i)
    QorPrintMessage("\n%d %25.14e %25.14e", i, P[i], P[i] - P[i - 1]);
}

void Previsions() {
  QorVector x(5, 5.101153572647464, -0.5858531627256769, 1.458676912555765, 0.565283153095046,
              -0.2310321319973876);
  QorVector y(5, 0.013120451134123, 0.052468291627363, 0.025192134726134, 0.032567142617336,
              0.044127138234521);
  QorInterpolation interpolation(x, y);
  PrintPrevisions("\nNeville Previsions", interpolation.NevillePrevisions(0));
  PrintPrevisions("\nBulirschStoer Previsions", interpolation.BulirschStoerPrevisions(0));
}

void FourWays() {
  QorFunctionRoot z1;
  z1(0, 10, F1);
  z1(100);
  QorFunctionRoot z2(0, 10, F1);
  z2(100);
  QorFunctionRoot z3;
  z3(0, 10, F1, F1(0), F1(10));
  z3(100);
  QorFunctionRoot z4(0, 10, F1, F1(0), F1(10));
  z4(100);
  QorPrintMessage("\nResults");
  z1.PrintTitled("z1");
  z2.PrintTitled("z2");
  z3.PrintTitled("z3");
  z4.PrintTitled("z4");
}

void StepByStep() {
  QorFunctionRoot z(0, 10, F1);
  for (int call = 1; call <= 100 && z(1) == 1; ++call) {
  }
  z.PrintTitled("\nResults");
}

void Solve(QorFunctionRoot &finder) {
  finder(100);
  finder.PrintTitled("Results");
}

// Steps the solver mesh point by mesh point until y1 falls below 0.7, then finds the time of
// y1 = 0.7 on the last step.
void FindRoot() {
  QorPrintMessage("\n\nFindRoot");
  QorVector y0(3, 1., 0., 0.);
  ode(y0, 0, OdeSystem);
  QorVector yMin(3);
  ode.SetMinimumConstraints(&yMin);
  double tOut = 1e-15, tPrevious = 0, t = 0;
  QorVector yPrevious = y0, y;
  for (;;) {
    ode(tOut);
    t = ode.GetTInMeshPoint();
    y = ode.GetYInMeshPoint();
    if (y[1] < 0.7) break;
    tOut = t + 1e-10;
    if (tOut > 100) {
      QorShowWarning("No solution y1 == .7");
      break;
    }
    tPrevious = t;
    yPrevious = y;
  }
  QorFunctionRoot finder(tPrevious, t, Event, yPrevious[1] - 0.7, y[1] - 0.7);
  Solve(finder);
  const double tSolution = finder.GetTSolution();
  QorVector ySolution = ode(tSolution);
  ySolution.PrintTitled("\n y in %e", tSolution);
}

}  // namespace

int main() {
  Previsions();
  FourWays();
  StepByStep();

  QorPrintMessage("\n\n\n* Beattie-Bridgeman Example *");
  QorFunctionRoot beattieBridgeman(0.01, 1000, BeattieBridgeman);
  Solve(beattieBridgeman);

  g1 = std::pow(10., 0.23112691585181774);
  g2 = std::pow(10., 0.029565489674997374);
  QorFunctionRoot bubblePoint(90, 120, BubblePoint);
  Solve(bubblePoint);

  FindRoot();

  QorPrintMessage("\n\nStationary Vessel");
  QorFunctionRoot vessel;
  vessel(0.01, 1, StationaryVessel);
  Solve(vessel);
  return 0;
}
