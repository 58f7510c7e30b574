/*
 * Checks that a default-built unspecified sparse factorization has two empty parts and that
 * printing it writes nothing.
 */
#include "support/qor_test.h"

namespace {

class FactorizedSparseUnspecifiedTest : public QorTest {};

TEST_F(FactorizedSparseUnspecifiedTest, HolderIsEmptyAndPrintsNothing) {
  QorFactorizedSparseUnspecified holder;
  TakeOutput();
  holder.QorPrint();
  EXPECT_EQ(TakeOutput(), "");
  EXPECT_EQ(holder.gauss.Rows(), 0);
  EXPECT_EQ(holder.sparse.Rows(), 0);
}

}  // namespace
