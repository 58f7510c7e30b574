// Nonlinear systems with more variables than equations: the variables named at set-up (as
// many as there are equations) are solved for, the others keep the values of the vector
// passed to each solve. The square system in the named variables is solved by
// QorNonLinearSystemObject through an adapter that scatters them into the full vector.
#ifndef ORVANUM_NONLINEAR_NONLINEAR_UNDERDIMENSIONED_H
#define ORVANUM_NONLINEAR_NONLINEAR_UNDERDIMENSIONED_H

#include "factorization/factorized_gauss_attic.h"
#include "foundation/vector_int.h"
#include "minimization/problem_functions.h"
#include "nonlinear/nonlinear_system_object.h"

class QorNonLinearSystemObjectForUnderdimensioned : public QorMyNonLinearSystemObject {
 public:
  // A solve's full start point, the user's system and the two index lists.
  void Take(const QorVector &x, QorSystemFunction f, const QorVectorInt &dependent,
            const QorVectorInt &independent);

  void QorPrint() override;
  // Nothing: the solver uses its numerical Jacobian.
  void Jacobian(QorVector &, QorMatrix &) override {}
  // The system at the full point whose solved variables are xr. Each call, also from the
  // Jacobian's threads, builds its own full vector; xFull keeps the last one evaluated.
  void System(QorVector &xr, QorVector &f) override;

  const QorVector &GetXFull() const { return xFull; }

 private:
  int numFixed = 0;
  int numSolved = 0;
  QorVectorInt dependentVariables;
  QorVectorInt independentVariables;
  QorVector xFull;
  QorVector base;  // the solve's start point, read only while it runs
  QorSystemFunction system = nullptr;
};

class QorNonLinearUnderdimensionedSystem : public QorBaseClass {
 public:
  QorNonLinearUnderdimensionedSystem() = default;
  QorNonLinearUnderdimensionedSystem(const QorNonLinearUnderdimensionedSystem &) = delete;
  QorNonLinearUnderdimensionedSystem &operator=(const QorNonLinearUnderdimensionedSystem &) =
      delete;

  // Set-up: the variables to solve for are listed by index (1..N, each once).
  void operator()(QorVector &x0, QorVectorInt &variables, QorSystemFunction system);
  // Solves for the listed variables of x from their values in x, the others fixed; x holds the
  // best point found afterwards. Returns the state of the square solve (-3 when refused).
  signed char operator()(QorVector &x);

  void QorPrint() override;

  const QorVectorInt &GetIndependentVariables() const { return independentList; }

 private:
  QorNonLinearSystemObjectForUnderdimensioned adapter;
  int numVariables = 0;
  int numSolved = 0;
  int numFixed = 0;
  QorSystemFunction system = nullptr;
  QorVector x;
  QorVector marker;
  QorFactorizedGaussAttic attic;
  QorVectorInt dependentList;
  QorVectorInt independentList;
};

#endif
