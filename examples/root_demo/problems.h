// The equations root_demo solves and the kinetic system whose solution it follows.
#ifndef ORVANUM_EXAMPLES_ROOT_DEMO_PROBLEMS_H
#define ORVANUM_EXAMPLES_ROOT_DEMO_PROBLEMS_H

#include "orvanum.h"

double F1(double t);
// Pressure minus that of the Beattie-Bridgeman equation of state at molar volume V.
double BeattieBridgeman(double V);
// The bubble-point condition of a binary mixture at temperature T, with the activity factors
// g1 and g2 (set by main before the search).
extern double g1, g2;
double BubblePoint(double T);
// The outflow velocity of a vessel against the one its pipe of diameter D allows.
double StationaryVessel(double D);

void OdeSystem(QorVector &y, double t, QorVector &f);

#endif
