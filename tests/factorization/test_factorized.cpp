// The QorFactorized framework, driven through a test double: when the factorization is made,
// where the factor lives, what an access to the matrix means in each state, the storage
// hand-overs, numbering, print-out and the refinement loop; then the balanced solves with the
// real factorizations on badly scaled systems of known solution.
#include <functional>
#include <string>
#include <vector>

#include "support/dense_checks.h"
#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/solve_checks.h"

namespace {

using State = QorFactorized::MatrixState;

// A diagonal "factorization" that counts its slots. Factoring reverses the factor's row
// pointers (as a pivoting factorization permutes them) and stores the reciprocal of each
// diagonal element; a solve multiplies by them, so it reveals which matrix was factored.
class CountingFactorized : public QorFactorized {
 public:
  // Each constructor only forwards to the matching QorFactorized constructor, so the tests
  // exercise the base class's filling and dimension checks through this double.
  CountingFactorized() = default;
  explicit CountingFactorized(const QorMatrix &A) : QorFactorized(A) {}
  CountingFactorized(char marker, int rows, int columns) : QorFactorized(marker, rows, columns) {}
  CountingFactorized(int rows, int columns) : QorFactorized(rows, columns) {}
  CountingFactorized(int rows, int columns, const double *values)
      : QorFactorized(rows, columns, values) {}
  CountingFactorized(int rows, int columns, const QorMatrix &A) : QorFactorized(rows, columns, A) {}
  CountingFactorized(int rows, int columns, int i0, int j0, const QorMatrix &A)
      : QorFactorized(rows, columns, i0, j0, A) {}
  // Forwards to the base copy constructor; CopyConstructionIsRefused expects a fatal report and a
  // copy with no rows.
  CountingFactorized(const CountingFactorized &F) : QorFactorized(F) {}

  // Counters of the virtual slots, public so that tests can read them; the transition table
  // compares differences taken around one operation, not totals.
  int factorizations = 0;
  int initializations = 0;
  int deinitializations = 0;

 protected:
  // Counts the call, then turns the factor into the reciprocal diagonal; reversing the row
  // pointers means storage that is reused afterwards must have them put back in order, which
  // ClearedObjectIsRefilledInItsOwnStorageWithRowsInOrder checks.
  void Factorization() override {
    ++factorizations;
    // For rows = 3 this swaps pointers 1 and 3, and the middle row 2 stays put.
    for (int i = 1; i <= rows / 2; ++i) std::swap(factor[i], factor[rows + 1 - i]);
    singular = 0;
    // Reset on every factorization, so a refactored matrix with no zero diagonal element is no
    // longer marked singular.
    for (int i = 1; i <= rows; ++i) {
      // After the reversal factor[rows + 1 - i] is the original row i, so d is A(i, i); for
      // StartMatrix, 2, 4 and 8 become 0.5, 0.25 and 0.125.
      double &d = Diagonal(i);
      if (d == 0.0) singular = 1;
      // A zero diagonal element stays zero, so a solve multiplies that row by zero instead of
      // dividing by zero.
      d = d == 0.0 ? 0.0 : 1.0 / d;
    }
  }
  // Returning true reports that the slot-2 setup succeeded; only the count matters to the tests.
  bool SpecificInitialize() override {
    ++initializations;
    return true;
  }
  void SpecificDeinitialize() override { ++deinitializations; }
  // Each element of row i is multiplied by 1 / A(i, i): with StartMatrix, b = (2, 4, 8) becomes
  // (1, 1, 1), and the off-diagonal -1 never enters.
  void Solution(QorMatrix *BX) override {
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= BX->Columns(); ++j) (*BX)[i][j] *= Diagonal(i);
  }
  // The copying forms copy the right-hand side into the result, then reuse the in-place form.
  void Solution(const QorMatrix &B, QorMatrix *X) override {
    *X = B;
    Solution(X);
  }
  void Solution(QorVector *bx) override {
    for (int i = 1; i <= rows; ++i) (*bx)[i] *= Diagonal(i);
  }
  void Solution(const QorVector &b, QorVector *x) override {
    *x = b;
    Solution(x);
  }
  // A diagonal matrix equals its transpose, so each transpose solve is the ordinary one.
  void TransposeSolution(QorMatrix *BX) override { Solution(BX); }
  void TransposeSolution(const QorMatrix &B, QorMatrix *X) override { Solution(B, X); }
  void TransposeSolution(QorVector *bx) override { Solution(bx); }
  void TransposeSolution(const QorVector &b, QorVector *x) override { Solution(b, x); }
  // The norm itself, so that a test sees which norm the framework kept.
  double FactorConditionNumber() override { return norm; }
  // Dividing by the stored reciprocals multiplies the diagonal back together: 2 * 4 * 8 = 64 for
  // StartMatrix.
  double FactorDeterminant() override {
    double product = 1.0;
    for (int i = 1; i <= rows; ++i) product /= Diagonal(i);
    return product;
  }

 private:
  // Diagonal element i of the factor, whose rows are stored reversed.
  double &Diagonal(int i) { return factor[rows + 1 - i][i]; }
};

// Sets only the three diagonal elements; it serves both as test input and as the expected inverse.
QorMatrix Diagonal(double a, double b, double c) {
  QorMatrix A(3, 3);
  A[1][1] = a;
  A[2][2] = b;
  A[3][3] = c;
  return A;
}

// An off-diagonal element does not enter the double's solves but does enter the norm.
QorMatrix StartMatrix() {
  QorMatrix A = Diagonal(2.0, 4.0, 8.0);
  A[1][3] = -1.0;
  return A;
}

// The report expected whenever the user's matrix is read or written after an in-place solve has
// made its storage the factor.
const std::string destroyedText = FatalText("QorFactorized class\nQorMatrix Destroyed");

class FactorizedTest : public QorTest {};

// The state machine

enum class Start { fresh, keptFactor, changedAfterFactor, destroyed, reused };

// One row of the state table: reach the start, run the operation, then compare the flag, the
// state, the counter differences and the captured output.
struct Transition {
  const char *name;
  Start start;
  std::function<void(CountingFactorized &)> operation;
  // GetFactoredFlag after the operation: 1 when a factor is ready.
  int factoredAfter;
  State stateAfter;
  int factorizations;   // made by the operation
  int initializations;  // slot 2 calls made by the operation
  std::string output;   // what the operation reports
};

// Builds each starting state on a fresh object: a keeping solve leaves a kept factor, a write
// after it marks the matrix changed, an in-place solve destroys it, and clearing a destroyed
// object makes it reused.
void Reach(Start start, CountingFactorized &F) {
  QorVector b(3, 1.0, 1.0, 1.0);
  if (start == Start::keptFactor || start == Start::changedAfterFactor) Solve(F, &b);
  if (start == Start::changedAfterFactor) F.SetValue(2, 2, 5.0);
  if (start == Start::destroyed || start == Start::reused) Solve(&F, &b);
  if (start == Start::reused) {
    F.ClearMatrix();
    // Puts ones on the cleared diagonal, so a later in-place solve of the reused matrix meets no
    // zero element and sets no singular flag.
    F.SetDiagonal(0, 1.0);
  }
}

// The reference form of Solve: according to the table, the matrix stays intact.
void KeepingSolve(CountingFactorized &F) {
  QorVector b(3, 1.0, 1.0, 1.0);
  Solve(F, &b);
}

// The pointer form of Solve: according to the table, it leaves the matrix destroyed.
void InPlaceSolve(CountingFactorized &F) {
  QorVector b(3, 1.0, 1.0, 1.0);
  Solve(&F, &b);
}

TEST_F(FactorizedTest, StateTransitionsFollowTheTables) {
  const QorMatrix A = StartMatrix();
  auto write = [](CountingFactorized &F) { F.SetValue(1, 1, 3.0); };
  auto read = [](CountingFactorized &F) { F.GetValue(1, 1); };
  auto clear = [](CountingFactorized &F) { F.ClearMatrix(); };
  auto set = [&A](CountingFactorized &F) { F.SetQorMatrix(A); };
  // Keeps the elements at an unchanged size, yet it still re-initializes: from destroyed it yields
  // an intact matrix with no factor.
  auto resize = [](CountingFactorized &F) { ChangeDimensions(3, 3, &F, 1); };
  auto replace = [](CountingFactorized &F) {
    QorMatrix B = Diagonal(1.0, 1.0, 1.0);
    ReplaceQorMatrixWithQorFactorized(&B, &F);
  };
  auto condition = [](CountingFactorized &F) { F.ConditionNumber(); };
  auto determinant = [](CountingFactorized &F) { F.Determinant(); };
  // The refusal a reused object gives to a keeping solve or a determinant, both of which need a
  // ready factor.
  const std::string prepSolve =
      FatalText("QorFactorized class\nQorMatrix Destroyed\nFunction: PrepSolve");
  const State intact = QorFactorized::intact, destroyed = QorFactorized::destroyed,
              changed = QorFactorized::changed, reused = QorFactorized::reused;
  // Each row gives the start, the operation, the flag and state after it, the factorizations and
  // slot-2 initializations it made, and what it printed. For example, "changed, keeping solve"
  // factors once but initializes nothing, since the slot-2 storage from the first solve remains,
  // while "kept, write" only marks the matrix changed and leaves the flag at 1.
  const std::vector<Transition> table = {
      {"fresh, keeping solve", Start::fresh, KeepingSolve, 1, intact, 1, 1, ""},
      {"fresh, in-place solve", Start::fresh, InPlaceSolve, 1, destroyed, 1, 1, ""},
      {"fresh, write", Start::fresh, write, 0, intact, 0, 0, ""},
      {"fresh, clear", Start::fresh, clear, 0, intact, 0, 0, ""},
      {"fresh, determinant", Start::fresh, determinant, 1, intact, 1, 1, ""},
      {"kept, keeping solve", Start::keptFactor, KeepingSolve, 1, intact, 0, 0, ""},
      {"kept, in-place solve", Start::keptFactor, InPlaceSolve, 1, destroyed, 0, 0, ""},
      {"kept, write", Start::keptFactor, write, 1, changed, 0, 0, ""},
      {"kept, read", Start::keptFactor, read, 1, intact, 0, 0, ""},
      {"kept, clear", Start::keptFactor, clear, 1, changed, 0, 0, ""},
      {"kept, condition number", Start::keptFactor, condition, 1, intact, 0, 0, ""},
      {"changed, keeping solve", Start::changedAfterFactor, KeepingSolve, 1, intact, 1, 0, ""},
      {"changed, in-place solve", Start::changedAfterFactor, InPlaceSolve, 1, destroyed, 1, 0, ""},
      {"changed, write", Start::changedAfterFactor, write, 1, changed, 0, 0, ""},
      {"changed, determinant", Start::changedAfterFactor, determinant, 1, intact, 1, 0, ""},
      {"destroyed, keeping solve", Start::destroyed, KeepingSolve, 1, destroyed, 0, 0, ""},
      {"destroyed, in-place solve", Start::destroyed, InPlaceSolve, 1, destroyed, 0, 0, ""},
      {"destroyed, write", Start::destroyed, write, 1, destroyed, 0, 0, destroyedText},
      {"destroyed, read", Start::destroyed, read, 1, destroyed, 0, 0, destroyedText},
      {"destroyed, clear", Start::destroyed, clear, 0, reused, 0, 0, ""},
      {"destroyed, condition number", Start::destroyed, condition, 1, destroyed, 0, 0, ""},
      {"reused, keeping solve", Start::reused, KeepingSolve, 0, reused, 0, 0, prepSolve},
      {"reused, in-place solve", Start::reused, InPlaceSolve, 1, destroyed, 1, 0, ""},
      {"reused, write", Start::reused, write, 0, reused, 0, 0, ""},
      {"reused, determinant", Start::reused, determinant, 0, reused, 0, 0, prepSolve},
      {"destroyed, set matrix", Start::destroyed, set, 0, intact, 0, 0, ""},
      {"changed, set matrix", Start::changedAfterFactor, set, 0, intact, 0, 0, ""},
      {"destroyed, change dimensions", Start::destroyed, resize, 0, intact, 0, 0, ""},
      {"reused, replace", Start::reused, replace, 0, intact, 0, 0, ""},
      {"kept, replace", Start::keptFactor, replace, 0, intact, 0, 0, ""},
  };
  // Every row starts from its own object built from A, so the rows cannot affect one another.
  for (const Transition &t : table) {
    SCOPED_TRACE(t.name);
    CountingFactorized F(A);
    Reach(t.start, F);
    // Discards anything printed while reaching the start, so only the operation's output is
    // compared.
    TakeOutput();
    // Snapshots the counters so that the table's counts belong to the operation alone.
    const int factorizations = F.factorizations, initializations = F.initializations;
    t.operation(F);
    EXPECT_EQ(F.GetFactoredFlag(), t.factoredAfter);
    EXPECT_EQ(F.GetMatrixState(), t.stateAfter);
    EXPECT_EQ(F.factorizations - factorizations, t.factorizations);
    EXPECT_EQ(F.initializations - initializations, t.initializations);
    EXPECT_EQ(TakeOutput(), t.output);
  }
}

// Slot 3 runs whenever the object is re-initialized, so every slot-2 storage is released.
TEST_F(FactorizedTest, ClassStorageIsReleasedOnEveryReinitialization) {
  CountingFactorized F(StartMatrix());
  KeepingSolve(F);
  F.SetQorMatrix(StartMatrix());
  InPlaceSolve(F);
  ChangeDimensions(2, 2, &F);
  MakeEmpty(&F);
  // The two solves initialize slot 2; the expected 3 releases are one each for SetQorMatrix,
  // ChangeDimensions and MakeEmpty.
  EXPECT_EQ(F.initializations, 2);
  EXPECT_EQ(F.deinitializations, 3);
}

TEST_F(FactorizedTest, KeepingSolveRefactorsOnceAfterAWrite) {
  CountingFactorized F(StartMatrix());
  QorVector b(3, 2.0, 4.0, 8.0);
  Solve(F, &b);
  EXPECT_EQ(b, QorVector(3, 1.0, 1.0, 1.0));
  F.SetValue(2, 2, 0.5);
  // The user's values, never the factor.
  EXPECT_EQ(F.GetValue(2, 2), 0.5);
  EXPECT_EQ(F.GetValue(1, 1), 2.0);
  EXPECT_EQ(F.GetRow(1), QorVector(3, 2.0, 0.0, -1.0));
  // Refactored with the diagonal 2, 0.5, 8, so c = (2, 4, 8) becomes (1, 8, 1).
  QorVector c(3, 2.0, 4.0, 8.0);
  Solve(F, &c);
  // Reuses the new factor, so the count is 2: one for each matrix.
  Solve(F, &b);
  EXPECT_EQ(c, QorVector(3, 1.0, 8.0, 1.0));
  EXPECT_EQ(F.factorizations, 2);
}

TEST_F(FactorizedTest, ClearedObjectIsRefilledInItsOwnStorageWithRowsInOrder) {
  CountingFactorized F(StartMatrix());
  // The address of the first element, used to show that clearing and refilling reuse the same
  // storage.
  const double *storage = &F(1, 1);
  InPlaceSolve(F);
  // Reading a destroyed matrix reports and returns 0.
  EXPECT_EQ(F.GetValue(1, 1), 0.0);
  EXPECT_EQ(TakeOutput(), destroyedText);
  F.ClearMatrix();
  EXPECT_EQ(&F(1, 1), storage);
  EXPECT_EQ(F.GetRow(3), QorVector(3, 0.0, 0.0, 0.0));
  // Row pointers back in natural order: the rows land where they belong.
  F.SetQorMatrix(Diagonal(1.0, 2.0, 4.0));
  EXPECT_EQ(&F(1, 1), storage);
  EXPECT_EQ(F.GetRow(1), QorVector(3, 1.0, 0.0, 0.0));
  EXPECT_EQ(F.GetRow(3), QorVector(3, 0.0, 0.0, 4.0));
  QorVector b(3, 1.0, 1.0, 1.0);
  Solve(&F, &b);
  // The new diagonal 1, 2, 4 divides b, giving (1, 0.5, 0.25).
  EXPECT_EQ(b, QorVector(3, 1.0, 0.5, 0.25));
  EXPECT_EQ(Output(), "");
}

TEST_F(FactorizedTest, RefillAfterClearingSolvesTheNewMatrix) {
  CountingFactorized F(StartMatrix());
  InPlaceSolve(F);
  F.ClearMatrix();
  F.SetValue(1, 1, 1.0);
  F.SetValue(2, 2, 0.5);
  F.SetValue(3, 3, 0.25);
  QorVector b(3, 1.0, 1.0, 1.0);
  Solve(&F, &b);
  // 1 / (1, 0.5, 0.25) = (1, 2, 4): the factor comes from the values written after clearing, not
  // from StartMatrix.
  EXPECT_EQ(b, QorVector(3, 1.0, 2.0, 4.0));
  // Slot 2 ran only for the first in-place solve; the reused object keeps its class storage.
  EXPECT_EQ(F.initializations, 1);
}

TEST_F(FactorizedTest, SolveFormsAliasAndCheckSizes) {
  CountingFactorized F(StartMatrix());
  QorVector b(3, 2.0, 4.0, 8.0), x;
  Solve(F, b, &x);
  EXPECT_EQ(x, QorVector(3, 1.0, 1.0, 1.0));
  EXPECT_EQ(b, QorVector(3, 2.0, 4.0, 8.0));
  // The right-hand side may also serve as the result.
  Solve(F, b, &b);
  EXPECT_EQ(b, QorVector(3, 1.0, 1.0, 1.0));
  QorMatrix B(3, 2), X;
  B.SetColumn(1, QorVector(3, 2.0, 4.0, 8.0));
  B.SetColumn(2, QorVector(3, 4.0, 8.0, 16.0));
  // Column 2, (4, 8, 16), over the diagonal (2, 4, 8) gives (2, 2, 2).
  TransposeSolve(F, B, &X);
  EXPECT_EQ(X.GetColumn(2), QorVector(3, 2.0, 2.0, 2.0));
  TransposeSolve(F, B, &B);
  EXPECT_EQ(B, X);
  EXPECT_EQ(Output(), "");

  QorVector shortVector(2, 1.0, 1.0);
  QorMatrix shortMatrix(2, 2);
  const std::string solveText =
      FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: Solve");
  const std::string transposeText =
      FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: TransposeSolve");
  // Every reference and pointer form, for vectors and matrices, is given two rows against the 3 x
  // 3 matrix and must be refused with the message naming Solve or TransposeSolve.
  const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
      {[&] { Solve(F, &shortVector); }, solveText},
      {[&] { Solve(&F, shortVector, &x); }, solveText},
      {[&] { Solve(F, &shortMatrix); }, solveText},
      {[&] { Solve(&F, shortMatrix, &X); }, solveText},
      {[&] { TransposeSolve(&F, &shortVector); }, transposeText},
      {[&] { TransposeSolve(F, shortVector, &x); }, transposeText},
      {[&] { TransposeSolve(&F, &shortMatrix); }, transposeText},
      {[&] { TransposeSolve(F, shortMatrix, &X); }, transposeText},
  };
  for (const auto &refusal : refusals) {
    refusal.first();
    EXPECT_EQ(TakeOutput(), refusal.second);
  }
  // Nothing was solved or overwritten, and the matrix is still there.
  EXPECT_EQ(x, QorVector(3, 1.0, 1.0, 1.0));
  EXPECT_EQ(shortVector, QorVector(2, 1.0, 1.0));
  // The pointer forms were refused before they could factor in place, so the matrix is still
  // intact.
  EXPECT_EQ(F.GetMatrixState(), QorFactorized::intact);
}

TEST_F(FactorizedTest, ConditionNumberUsesTheNormOfTheMatrixBeforeItWasConsumed) {
  // Row sums 3, 4 and 8: the norm is 8.
  CountingFactorized inPlace(StartMatrix());
  InPlaceSolve(inPlace);
  EXPECT_EQ(inPlace.ConditionNumber(), 8.0);
  // A keeping solve first: the in-place solve then frees the matrix of a ready factor.
  CountingFactorized kept(StartMatrix());
  KeepingSolve(kept);
  InPlaceSolve(kept);
  EXPECT_EQ(kept.ConditionNumber(), 8.0);
  EXPECT_EQ(ConditionNumber(kept), 8.0);
  // Changed after a kept factor: the norm of the new matrix.
  CountingFactorized changed(StartMatrix());
  KeepingSolve(changed);
  // Row 3 becomes (20, 0, 8), whose absolute sum of 28 exceeds the other rows' 3 and 4.
  changed.SetValue(3, 1, 20.0);
  InPlaceSolve(changed);
  EXPECT_EQ(changed.ConditionNumber(), 28.0);
}

TEST_F(FactorizedTest, ScalarOperationsOnTheFactor) {
  CountingFactorized F(StartMatrix());
  // The framework factors on demand, and FactorDeterminant gives 2 * 4 * 8.
  EXPECT_EQ(F.Determinant(), 64.0);
  EXPECT_EQ(IsSingular(F), 0);
  QorMatrix X = F.Inverse();
  EXPECT_EQ(X, Diagonal(0.5, 0.25, 0.125));
  CountingFactorized Z(3, 3);
  // An all-zero matrix: Factorization meets zero diagonal elements and marks it singular.
  EXPECT_EQ(Z.IsSingular(), 1);
  CountingFactorized wide(2, 3);
  // A 2 x 3 matrix has no determinant, so the call reports and returns 0.
  EXPECT_EQ(wide.Determinant(), 0.0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: Determinant"));
  QorMatrix untouched(1, 1);
  wide.Inverse(&untouched);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: Inverse"));
  // The refused Inverse leaves its argument untouched and never factors the wide matrix.
  EXPECT_EQ(untouched.Rows(), 1);
  EXPECT_EQ(wide.GetFactoredFlag(), 0);
}

// Storage and numbering

TEST_F(FactorizedTest, ReplacingTakesTheMatrixStorageWithoutCopying) {
  QorMatrix A = StartMatrix();
  const int number = A.GetObjectNumber();
  const double *storage = A.FirstElementAddress();
  // Before the replacement, F holds a factor of a 2 x 2 matrix.
  CountingFactorized F(2, 2);
  QorVector two(2, 1.0, 1.0);
  Solve(F, &two);
  // Takes A's storage: A is left 0 x 0 with no elements but keeps its number, and F's old factor
  // is dropped (flag 0), so the next solve factors the 3 x 3 matrix.
  ReplaceQorMatrixWithQorFactorized(&A, &F);
  EXPECT_EQ(A.Rows(), 0);
  EXPECT_EQ(A.Columns(), 0);
  EXPECT_EQ(A.FirstElementAddress(), nullptr);
  EXPECT_EQ(A.GetObjectNumber(), number);
  EXPECT_EQ(&F(1, 1), storage);
  EXPECT_EQ(F.GetRow(1), QorVector(3, 2.0, 0.0, -1.0));
  EXPECT_EQ(F.GetFactoredFlag(), 0);
  QorVector b(3, 2.0, 4.0, 8.0);
  Solve(&F, &b);
  EXPECT_EQ(b, QorVector(3, 1.0, 1.0, 1.0));
}

TEST_F(FactorizedTest, ResizingKeepsTheNumberAndTheCounter) {
  CountingFactorized F(StartMatrix());
  const int number = F.GetObjectNumber();
  // F is the latest QorFactorized made, so its number equals the class's creation counter.
  EXPECT_EQ(number, QorFactorized::createdObjects.load());
  KeepingSolve(F);
  ChangeDimensions(2, 4, &F);
  EXPECT_EQ(F.Rows(), 2);
  EXPECT_EQ(F.Columns(), 4);
  EXPECT_EQ(F.GetRow(2), QorVector(4, 0.0, 0.0, 0.0, 0.0));
  F.SetQorMatrix(Diagonal(1.0, 2.0, 3.0));
  MakeEmpty(&F);
  EXPECT_EQ(F.Rows(), 0);
  EXPECT_EQ(F.GetObjectNumber(), number);
  // Resizing and emptying create no object, so the counter is unchanged and G takes number + 1.
  EXPECT_EQ(QorFactorized::createdObjects.load(), number);
  CountingFactorized G;
  EXPECT_EQ(G.GetObjectNumber(), number + 1);
}

TEST_F(FactorizedTest, ChangeDimensionsKeepsOrClearsTheElements) {
  CountingFactorized F(StartMatrix());
  // With the last argument 1 the elements are kept at an unchanged size; with 0 they are cleared.
  ChangeDimensions(3, 3, &F, 1);
  EXPECT_EQ(F.GetValue(1, 3), -1.0);
  ChangeDimensions(3, 3, &F, 0);
  EXPECT_EQ(F.GetRow(1), QorVector(3, 0.0, 0.0, 0.0));
  // A zero dimension empties both, so 0 x 5 becomes 0 x 0.
  ChangeDimensions(0, 5, &F);
  EXPECT_EQ(F.Rows(), 0);
  EXPECT_EQ(F.Columns(), 0);
}

TEST_F(FactorizedTest, ConstructorsFillTheMatrix) {
  const double values[] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  CountingFactorized F(2, 3, values);
  EXPECT_EQ(F.GetRow(2), QorVector(3, 4.0, 5.0, 6.0));
  CountingFactorized Z(2, 2);
  EXPECT_EQ(Z.GetColumn(2), QorVector(2, 0.0, 0.0));
  QorMatrix A(3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  // The leading 2 x 3 block of A, whose row 2 is (5, 6, 7).
  CountingFactorized leading(2, 3, A);
  EXPECT_EQ(leading.GetRow(2), QorVector(3, 5.0, 6.0, 7.0));
  // The 2 x 2 block whose top-left element is A(2, 3): rows (7, 8) and (11, 12).
  CountingFactorized block(2, 2, 2, 3, A);
  EXPECT_EQ(block.GetRow(1), QorVector(2, 7.0, 8.0));
  EXPECT_EQ(block.GetRow(2), QorVector(2, 11.0, 12.0));
  EXPECT_EQ(Output(), "");
}

TEST_F(FactorizedTest, SubFactorizationsRefuseBlocksOutsideTheMatrix) {
  QorMatrix A(3, 4);
  const std::string dimension =
      FatalText("QorFactorized class\n\nDimension check failure\n\nConstructor: SubQorFactorized");
  const std::string index =
      FatalText("QorFactorized class\n\nIndex out of range\n\nConstructor: SubQorFactorized");
  // A size of 0 or one beyond A's 3 x 4 is a dimension failure; a start out of range, a block
  // running past A's edge (rows 3..4 or columns 4..5), or a zero column count in the block form is
  // an index failure.
  const std::vector<std::pair<std::function<CountingFactorized *()>, std::string>> cases = {
      {[&] { return new CountingFactorized(0, 2, A); }, dimension},
      {[&] { return new CountingFactorized(4, 2, A); }, dimension},
      {[&] { return new CountingFactorized(2, 5, A); }, dimension},
      {[&] { return new CountingFactorized(2, 2, 0, 1, A); }, index},
      {[&] { return new CountingFactorized(2, 2, 3, 1, A); }, index},
      {[&] { return new CountingFactorized(2, 2, 1, 4, A); }, index},
      {[&] { return new CountingFactorized(2, 0, 1, 1, A); }, index},
  };
  for (const auto &c : cases) {
    // Built on the heap so that the object left by a refused construction can be inspected; none
    // may have rows.
    CountingFactorized *F = c.first();
    EXPECT_EQ(TakeOutput(), c.second);
    EXPECT_EQ(F->Rows(), 0);
    delete F;
  }
}

TEST_F(FactorizedTest, CopyConstructionIsRefused) {
  CountingFactorized F(StartMatrix());
  CountingFactorized G(F);
  EXPECT_EQ(Output(), FatalText("\nQorFactorized class\nUses copy-initializer constructor\n "
                                "QorFactorized N. " +
                                std::to_string(F.GetObjectNumber())));
  EXPECT_EQ(G.Rows(), 0);
  // The refused copy still takes the next object number.
  EXPECT_EQ(G.GetObjectNumber(), F.GetObjectNumber() + 1);
}

// Element access

TEST_F(FactorizedTest, ElementAccessChecksItsArguments) {
  CountingFactorized F(StartMatrix());
  CountingFactorized wide(2, 3);
  const std::string dimension = FatalText("QorFactorized class\n\nDimension check failure\n");
  auto index = [](const char *operation) {
    return FatalText(std::string("QorFactorized class\n\nIndex out of range\n\nFunction: ") +
                     operation);
  };
  const QorVector two(2, 1.0, 1.0), three(3, 1.0, 1.0, 1.0);
  // operator() and SetValue report a bare dimension failure, while the Get and Set families report
  // an index failure that names the function. Diagonal offsets of a 3 x 3 matrix run from -2 to 2,
  // so 3 and -3 fail, and SetDiagonal(1, three) fails because the first superdiagonal has two
  // elements.
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { F(0, 1) = 1.0; }, dimension},
      {[&] { F(1, 4) = 1.0; }, dimension},
      {[&] { F.SetValue(4, 1, 1.0); }, dimension},
      {[&] { F.GetValue(1, 0); }, index("GetValue")},
      {[&] { F.GetRow(4); }, index("GetRow")},
      {[&] { F.GetColumn(0); }, index("GetColumn")},
      {[&] { F.GetDiagonal(3); }, index("GetDiagonal")},
      {[&] { F.GetDiagonal(-3); }, index("GetDiagonal")},
      {[&] { F.SetRow(0, 1.0); }, index("SetRow")},
      {[&] { F.SetRow(1, two); }, index("SetRow")},
      {[&] { F.SetColumn(4, 1.0); }, index("SetColumn")},
      {[&] { F.SetColumn(1, two); }, index("SetColumn")},
      {[&] { F.SetDiagonal(3, 1.0); }, index("SetDiagonal")},
      {[&] { F.SetDiagonal(1, three); }, index("SetDiagonal")},
      {[&] { wide.GetDiagonal(0); },
       FatalText("QorFactorized class\nNo Square QorMatrix in GetDiagonal")},
      {[&] { wide.SetDiagonal(0, 1.0); },
       FatalText("QorFactorized class\nNo Square QorMatrix in SetDiagonal")},
  };
  for (const auto &c : cases) {
    c.first();
    EXPECT_EQ(TakeOutput(), c.second);
  }
  // No refused write changed the matrix.
  EXPECT_EQ(F.GetRow(1), QorVector(3, 2.0, 0.0, -1.0));
  EXPECT_EQ(F.GetRow(2), QorVector(3, 0.0, 4.0, 0.0));
}

TEST_F(FactorizedTest, RowsColumnsAndDiagonalsAreReadAndWritten) {
  CountingFactorized F(StartMatrix());
  EXPECT_EQ(F.GetDiagonal(0), QorVector(3, 2.0, 4.0, 8.0));
  // Diagonal 2 is the single element (1, 3).
  EXPECT_EQ(F.GetDiagonal(2), QorVector(1, -1.0));
  F.SetDiagonal(-1, QorVector(2, 5.0, 6.0));
  F.SetDiagonal(1, 7.0);
  // SetDiagonal(-1, ...) wrote (2, 1) = 5 and (3, 2) = 6, and SetDiagonal(1, 7.0) wrote 7 at (1,
  // 2) and (2, 3).
  EXPECT_EQ(F.GetColumn(1), QorVector(3, 2.0, 5.0, 0.0));
  EXPECT_EQ(F.GetRow(2), QorVector(3, 5.0, 4.0, 7.0));
  EXPECT_EQ(F.GetDiagonal(-1), QorVector(2, 5.0, 6.0));
  F.SetRow(3, QorVector(3, 1.0, 2.0, 3.0));
  F.SetColumn(2, 9.0);
  F.SetRow(1, 0.5);
  // Column 2 was set to 9, then row 1 overwrote its first element with 0.5.
  EXPECT_EQ(F.GetColumn(2), QorVector(3, 0.5, 9.0, 9.0));
  F.SetColumn(3, QorVector(3, -1.0, -2.0, -3.0));
  // Row 3 was (1, 2, 3); column 2 made its middle element 9, and column 3 made its last element
  // -3.
  EXPECT_EQ(F.GetRow(3), QorVector(3, 1.0, 9.0, -3.0));
  EXPECT_EQ(Output(), "");
}

TEST_F(FactorizedTest, EveryAccessRefusesADestroyedMatrix) {
  CountingFactorized F(StartMatrix());
  InPlaceSolve(F);
  const QorVector three(3, 1.0, 1.0, 1.0);
  // Every element read or write and both scale-and-add functions must report destroyedText.
  const std::vector<std::function<void()>> accesses = {
      [&] { F(1, 1) = 1.0; },
      [&] { F.SetValue(1, 1, 1.0); },
      [&] { F.GetValue(1, 1); },
      [&] { F.GetRow(1); },
      [&] { F.GetColumn(1); },
      [&] { F.GetDiagonal(0); },
      [&] { F.SetRow(1, 1.0); },
      [&] { F.SetRow(1, three); },
      [&] { F.SetColumn(1, 1.0); },
      [&] { F.SetColumn(1, three); },
      [&] { F.SetDiagonal(0, 1.0); },
      [&] { F.SetDiagonal(0, three); },
      [&] { ScaleAndAddIdentity(2.0, &F); },
      [&] { ScaleRowsAndAddIdentity(2.0, 3.0, QorVectorInt(3), &F); },
  };
  for (const auto &access : accesses) {
    access();
    EXPECT_EQ(TakeOutput(), destroyedText);
  }
  EXPECT_EQ(F.GetMatrixState(), QorFactorized::destroyed);
  // The factor is still there.
  QorVector b(3, 2.0, 4.0, 8.0);
  Solve(&F, &b);
  EXPECT_EQ(b, QorVector(3, 1.0, 1.0, 1.0));
}

TEST_F(FactorizedTest, ScaleAndAddIdentityStaysInsideNonSquareRows) {
  // 3 x 2: only two diagonal elements exist.
  QorMatrix A(3, 2, 1, 2, 3, 4, 5, 6);
  CountingFactorized tall(A);
  ScaleAndAddIdentity(2.0, &tall);
  EXPECT_EQ(tall.GetRow(1), QorVector(2, 3.0, 4.0));
  EXPECT_EQ(tall.GetRow(2), QorVector(2, 6.0, 9.0));
  EXPECT_EQ(tall.GetRow(3), QorVector(2, 10.0, 12.0));
  CountingFactorized rows(A);
  // Rows flagged 1 get 2 * row + identity; the row flagged 0 is only multiplied by -1, so (3, 4)
  // becomes (-3, -4) with nothing added.
  ScaleRowsAndAddIdentity(2.0, -1.0, QorVectorInt(3, 1, 0, 1), &rows);
  EXPECT_EQ(rows.GetRow(1), QorVector(2, 3.0, 4.0));
  EXPECT_EQ(rows.GetRow(2), QorVector(2, -3.0, -4.0));
  EXPECT_EQ(rows.GetRow(3), QorVector(2, 10.0, 12.0));
  EXPECT_EQ(Output(), "");
  // A flag vector of 2 elements for 3 rows is refused, and no row changes.
  ScaleRowsAndAddIdentity(2.0, -1.0, QorVectorInt(2, 1, 1), &rows);
  EXPECT_EQ(TakeOutput(), FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: "
                                    "ScaleRowsAndAddIdentity"));
  EXPECT_EQ(rows.GetRow(1), QorVector(2, 3.0, 4.0));
}

// Changing the matrix under a kept factor makes the next solve factor again.
TEST_F(FactorizedTest, ScaleAndAddIdentityMakesAKeptFactorStale) {
  CountingFactorized F(StartMatrix());
  KeepingSolve(F);
  ScaleAndAddIdentity(0.5, &F);
  EXPECT_EQ(F.GetMatrixState(), QorFactorized::changed);
  QorVector b(3, 2.0, 3.0, 5.0);
  Solve(F, &b);
  EXPECT_EQ(b, QorVector(3, 1.0, 1.0, 1.0));
  // All flags are 0, so every row is doubled; the factor made by the last solve is stale again.
  ScaleRowsAndAddIdentity(1.0, 2.0, QorVectorInt(3, 0, 0, 0), &F);
  EXPECT_EQ(F.GetMatrixState(), QorFactorized::changed);
  CountingFactorized fresh(StartMatrix());
  ScaleAndAddIdentity(0.5, &fresh);
  // With no factor kept there is nothing to make stale, so the state stays intact.
  EXPECT_EQ(fresh.GetMatrixState(), QorFactorized::intact);
}

// Print-out

TEST_F(FactorizedTest, PrintShowsTheMatrixUnlessDestroyed) {
  CountingFactorized empty;
  // An empty object prints only its header and dimensions.
  empty.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorFactorized No." + std::to_string(empty.GetObjectNumber()) +
                              "\nrows 0 columns 0\n");
  QorMatrix A(2, 2, 1.5, -2, 0, 1e10);
  CountingFactorized F(A);
  F.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorFactorized No." + std::to_string(F.GetObjectNumber()) +
                              "\nrows 2 columns 2\n"
                              "   1.50000000000000e+00  -2.00000000000000e+00\n"
                              "   0.00000000000000e+00   1.00000000000000e+10\n");
  QorVector b(2, 1.0, 1.0);
  Solve(&F, &b);
  // After an in-place solve the storage holds the factor, so only the destroyed notice is printed.
  F.QorPrint();
  EXPECT_EQ(TakeOutput(),
            "\nQorFactorized No." + std::to_string(F.GetObjectNumber()) + "\nQorMatrix Destroyed");
}

// Iterative refinement: the double solves with the diagonal only, so refinement is a Jacobi
// iteration whose steps are exact dyadic fractions.

TEST_F(FactorizedTest, RefinementConvergesToTheSolution) {
  // A = [[1, 1/4], [1/4, 1]], b = (1, 1): step k adds (-1/4)^k; ten passes run.
  CountingFactorized F(QorMatrix(2, 2, 1.0, 0.25, 0.25, 1.0));
  QorVector b(2, 1.0, 1.0), x;
  SolveWithRefinement(F, b, &x);
  // Partial sums 1, 0.75, 0.8125, and so on: x0 = b / diag = (1, 1) leaves the residual -0.25, the
  // next leaves +1/16. All are dyadic, so the comparison can be exact.
  double expected = 0.0, term = 1.0;
  for (int k = 0; k <= 10; ++k, term *= -0.25) expected += term;
  EXPECT_EQ(x, QorVector(2, expected, expected));
  // The three-argument form leaves b as it was.
  EXPECT_EQ(b, QorVector(2, 1.0, 1.0));
  SolveWithRefinement(F, &b);
  EXPECT_EQ(b, x);
  // Both refinements reuse the one factor.
  EXPECT_EQ(F.factorizations, 1);
}

TEST_F(FactorizedTest, RefinementKeepsTheLastSolutionWhenCorrectionsDoNotShrink) {
  struct Case {
    QorMatrix A;
    QorVector b, x;
  };
  const std::vector<Case> cases = {
      // The first correction (3/4) exceeds half the solution: the unrefined solution.
      {QorMatrix(2, 2, 1.0, 0.75, 0.75, 1.0), QorVector(2, 1.0, 1.0), QorVector(2, 1.0, 1.0)},
      // Corrections 1/2, then 1: the solution after the first pass.
      {QorMatrix(2, 2, 1.0, 2.0, 0.5, 1.0), QorVector(2, 1.0, 0.0), QorVector(2, 1.0, -0.5)},
  };
  // Case 2: x0 = (1, 0) leaves the residual (0, -0.5); after x1 = (1, -0.5) the residual is (1,
  // 0), so the second correction, 1, exceeds the first, 1/2, and x1 is kept.
  for (const Case &c : cases) {
    CountingFactorized F(c.A);
    QorVector bx(c.b);
    SolveWithRefinement(F, &bx);
    EXPECT_EQ(bx, c.x);
  }
}

TEST_F(FactorizedTest, RefinementRefusesAConsumedMatrix) {
  CountingFactorized F(StartMatrix());
  InPlaceSolve(F);
  QorVector b(3, 1.0, 1.0, 1.0), x(1);
  // After an in-place solve the matrix that the residuals need is gone, so the call is refused and
  // x is untouched.
  SolveWithRefinement(F, b, &x);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\nQorMatrix Destroyed\nFunction: SolveWithRefinement"));
  EXPECT_EQ(x.Size(), 1);
  F.ClearMatrix();
  // Once cleared, the object is reused and has no factor, so the refusal comes from PrepSolve.
  SolveWithRefinement(F, b, &x);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\nQorMatrix Destroyed\nFunction: PrepSolve"));
  EXPECT_EQ(x.Size(), 1);
}

}  // namespace

// Balanced solves with the real factorizations.

namespace {

class BalancedSolveTest : public QorTest {};

// A = D1 M D2 with M random and D1, D2 spanning 2^-60 .. 2^60, and the right-hand side of a
// known solution x (whose elements span the inverse range), computed in long double.
struct BadlyScaled {
  QorMatrix A;
  QorVector x, b;
};

BadlyScaled MakeBadlyScaled(int rows, int columns, unsigned seed) {
  BadlyScaled s{RandomRectangularMatrix(rows, columns, seed), RandomVector(columns, seed + 1),
                QorVector(rows)};
  // Integer division truncates toward zero. For n = 4 the row exponents are -45, -15, 15 and 45;
  // column 1 gets 2^30 while x[1] gets 2^-30. The column scalings therefore cancel in each product
  // A(i, j) x(j), and only the row scalings remain in b.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j)
      s.A[i][j] = std::ldexp(s.A[i][j],
                             60 * (2 * i - rows - 1) / rows - 40 * (2 * j - columns - 1) / columns);
  for (int j = 1; j <= columns; ++j)
    s.x[j] = std::ldexp(s.x[j], 40 * (2 * j - columns - 1) / columns);
  s.b = Times(s.A, s.x);
  return s;
}

// Every component within a relative tolerance of the known solution.
void ExpectComponentsClose(const QorVector &x, const QorVector &expected, double tolerance,
                           const std::string &what) {
  // Stops this comparison at once if the sizes differ.
  ASSERT_EQ(x.Size(), expected.Size()) << what;
  // Comparing the ratio with 1 makes the tolerance relative, whatever the component's magnitude.
  for (int j = 1; j <= x.Size(); ++j)
    EXPECT_NEAR(x[j] / expected[j], 1.0, tolerance) << what << " component " << j;
}

TEST_F(BalancedSolveTest, BadlyScaledSquareSystemsAreSolvedInBothModes) {
  // Order 1 gets no scaling at all, since every exponent is 0; for order 20 the row exponents
  // reach plus or minus 57.
  for (int n : {1, 4, 9, 20}) {
    BadlyScaled s = MakeBadlyScaled(n, n, 3 * n);
    const std::string what = "order " + std::to_string(n);

    QorFactorizedGauss handedOver;
    QorMatrix A(s.A);
    QorVector x(s.b);
    // The pointer form takes the matrix over, leaving A empty.
    handedOver.SolveWithBalancing(&A, &x);
    EXPECT_EQ(A.Rows(), 0) << what;
    ExpectComponentsClose(x, s.x, 1e-10, what);
    EXPECT_LT(ResidualRatio(s.A, x, s.b), 30) << what;

    QorFactorizedGauss kept;
    QorVector y(s.b);
    // The reference form keeps s.A and must match the handed-over result bit for bit.
    kept.SolveWithBalancing(s.A, &y);
    EXPECT_TRUE(SameBits(y, x)) << what;

    // Further right-hand sides reuse the factors and give what a first solve gives.
    QorVector z(2.0 * s.b), w(2.0 * s.b);
    // Calls with only a right-hand side reuse the balancing and factors of the first call.
    handedOver.SolveWithBalancing(&z);
    kept.SolveWithBalancing(&w);
    QorFactorizedGauss fresh;
    QorVector v(2.0 * s.b);
    fresh.SolveWithBalancing(s.A, &v);
    EXPECT_TRUE(SameBits(z, v)) << what;
    EXPECT_TRUE(SameBits(w, v)) << what;
  }
  EXPECT_EQ(Output(), "");
}

// In the kept mode a right-hand side with an element beyond 100000 and beyond the reach of its
// row factor balances afresh, and so solves as a first balanced solve with it would.
TEST_F(BalancedSolveTest, KeptModeBalancesAgainForALargeRightHandSide) {
  const QorMatrix A(2, 2, 1., 2., 3., 4.);
  QorFactorizedGauss F;
  QorVector x(2, 1., 1.);
  F.SolveWithBalancing(A, &x);
  QorVector large(2, 1e7, 1.);
  QorVector expected(large);
  F.SolveWithBalancing(&large);
  QorFactorizedGauss fresh;
  fresh.SolveWithBalancing(A, &expected);
  EXPECT_TRUE(SameBits(large, expected));
  // For [[1, 2], [3, 4]], whose determinant is -2, b = (1e7, 1) gives x1 = (4e7 - 2) / -2 = -2e7 +
  // 1 and x2 = (1 - 3e7) / -2 = 1.5e7 - 0.5.
  ExpectComponentsClose(large, QorVector(2, -2e7 + 1, 1.5e7 - 0.5), 1e-14, "large");
  EXPECT_EQ(Output(), "");
}

// Tall systems scale the columns (least squares by QR), wide ones the rows (minimum norm by
// LQ): neither scaling changes the solution, so it matches the unbalanced solve.
TEST_F(BalancedSolveTest, RectangularSystemsKeepTheirSolutions) {
  const QorMatrix tall = RandomRectangularMatrix(7, 3, 11);
  QorMatrix scaledTall(tall);
  scaledTall.ScaleColumns(QorVector(3, 1e-8, 1., 1e9));
  QorVector b = RandomVector(7, 12), x(b), expected;
  QorFactorizedQR qr;
  qr.SolveWithBalancing(scaledTall, &x);
  QorFactorizedQR plain(tall);
  Solve(plain, b, &expected);
  ASSERT_EQ(x.Size(), 3);
  // Scaling column j by s_j makes the solution x_j / s_j, so multiplying back by 1e-8, 1 and 1e9
  // must give the plain least-squares solution.
  ExpectComponentsClose(QorVector(3, x[1] * 1e-8, x[2], x[3] * 1e9), expected, 1e-12, "tall");

  const QorMatrix wide = RandomRectangularMatrix(3, 7, 13);
  QorMatrix scaledWide(wide);
  const QorVector rowScale(3, 1e-9, 1., 1e7);
  scaledWide.ScaleRows(rowScale);
  QorVector c = RandomVector(3, 14), y(c);
  // Multiplying row i and b_i by the same factor leaves the equations, and so the minimum-norm
  // solution, unchanged.
  ElementByElementProduct(rowScale, c, &y);
  QorFactorizedLQ lq;
  lq.SolveWithBalancing(&scaledWide, &y);
  QorFactorizedLQ plainLQ(wide);
  Solve(plainLQ, c, &expected);
  ExpectComponentsClose(y, expected, 1e-12, "wide");
  EXPECT_EQ(Output(), "");
}

TEST_F(BalancedSolveTest, MisuseIsReported) {
  QorFactorizedGauss F;
  QorVector b(2, 1., 1.);
  // No matrix was ever given, so there are no factors to reuse.
  F.SolveWithBalancing(&b);
  EXPECT_EQ(TakeOutput(), FatalText("SolveWithBalancing non initialized"));
  QorMatrix A(2, 2, 1., 2., 3., 4.);
  QorVector shortSide(1);
  F.SolveWithBalancing(&A, &shortSide);
  EXPECT_EQ(TakeOutput(), FatalText("QorFactorized class\n\nDimension check failure\n"
                                    "\nFunction: SolveWithBalancing"));
  // The refused call did not take the matrix over.
  EXPECT_EQ(A.Rows(), 2);
  // A new matrix drops the factors of the old one.
  F.SolveWithBalancing(A, &b);
  EXPECT_EQ(TakeOutput(), "");
  F.SetQorMatrix(QorMatrix(3, 3));
  QorVector c(3);
  F.SolveWithBalancing(&c);
  // SetQorMatrix also dropped the balanced factors, so a call with only a right-hand side is
  // refused again.
  EXPECT_EQ(TakeOutput(), FatalText("SolveWithBalancing non initialized"));
}

}  // namespace
