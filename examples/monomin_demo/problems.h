// The functions monomin_demo minimizes and the two kinetic systems whose solutions it follows.
#ifndef ORVANUM_EXAMPLES_MONOMIN_DEMO_PROBLEMS_H
#define ORVANUM_EXAMPLES_MONOMIN_DEMO_PROBLEMS_H

#include "orvanum.h"

constexpr double pi = 3.141592653589793;

// t + 10 / t², with the value 1e30 at its pole t = 0.
double Example(double t);
double Problem1(double t);
double Problem2(double t);
double Problem3(double t);
double Problem4(double t);
double Problem5(double t);

void Rhs1(QorVector &y, double t, QorVector &f);
void Rhs2(QorVector &y, double t, QorVector &f);

// t + c / t² as a problem object.
class MyMinimizationMonoObject : public QorMyMinimizationMonoObject {
 public:
  explicit MyMinimizationMonoObject(double c) : c(c) {}
  void QorPrint() override;
  double value(double t) override;

 private:
  double c;
};

#endif
