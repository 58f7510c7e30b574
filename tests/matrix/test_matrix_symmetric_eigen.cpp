// The eigenvalues and eigenvectors' bits against the plain transcription of the reduction and
// the QL iteration, on sizes off the kernels' group widths, with zero rows and columns, badly
// scaled rows and columns, on every instruction-set path and thread count.
#include <cmath>
#include <string>
#include <vector>

#include "support/paths_and_threads.h"
#include "support/plain_symmetric_eigen.h"
#include "support/qor_test.h"
#include "support/symmetric_data.h"

namespace {

class MatrixSymmetricEigenTest : public QorThreadsTest {};

struct Case {
  const char *name;
  QorMatrixSymmetric S;
};

std::vector<Case> Cases() {
  QorMatrixSymmetric zeros = RandomSymmetric(30, 2);
  for (int j = 1; j <= 30; ++j) {
    zeros.SetValue(7, j, 0.0);
    zeros.SetValue(19, j, 0.0);
  }
  QorMatrixSymmetric scaled = RandomSymmetric(41, 3);
  for (int i = 1; i <= 41; ++i)
    for (int j = 1; j <= i; ++j) scaled[i][j] *= std::pow(10.0, 15 * (i % 9 + j % 9) - 120);
  return {{"1", RandomSymmetric(1, 1)},   {"2", RandomSymmetric(2, 4)},
          {"9", RandomSymmetric(9, 5)},   {"17", RandomSymmetric(17, 6)},
          {"30 with zero rows", zeros},   {"41 badly scaled", scaled},
          {"67", RandomSymmetric(67, 7)}, {"zero 10", QorMatrixSymmetric(10, 10)}};
}

TEST_F(MatrixSymmetricEigenTest, ValuesAndVectorsAreThePlainAlgorithmToTheBit) {
  for (const Case &c : Cases()) {
    const int n = c.S.Rows();
    for (bool vectors : {false, true}) {
      PlainSymmetricEigen plain(c.S);
      plain.Householder(vectors);
      ASSERT_TRUE(plain.QL(vectors)) << c.name;
      OnEveryPathAndThreadCount([&](const std::string &setting) {
        const std::string where = c.name + std::string(vectors ? " vectors" : " values") + setting;
        QorVector d;
        QorMatrix V;
        if (vectors)
          c.S.GetEigenvaluesAndEigenvectors(&d, &V);
        else
          c.S.GetEigenvalues(&d);
        ASSERT_EQ(d.Size(), n) << where;
        int differences = 0;
        for (int i = 1; i <= n; ++i) differences += !SameBits(d[i], plain.d[i]);
        for (int i = 1; vectors && i <= n; ++i)
          for (int j = 1; j <= n; ++j) differences += !SameBits(V[i][j], plain.a[i][j]);
        EXPECT_EQ(differences, 0) << where;
      });
    }
  }
  EXPECT_EQ(Output(), "");
}

}  // namespace
