// The decomposition's bits against the plain loops of the algorithm: the reflections applied a
// column and a row at a time, the rotations to the columns of U and V. Shapes on both
// bidiagonalization paths, sizes off the kernels' group widths, zero rows and columns, badly
// scaled columns, every mode, every instruction-set path and thread count.
#include <cmath>
#include <string>
#include <vector>

#include "support/paths_and_threads.h"
#include "support/plain_svd.h"
#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

class FactorizedSVDBitsTest : public QorThreadsTest {};

struct Case {
  const char *name;
  QorMatrix A;
};

std::vector<Case> Cases() {
  QorMatrix zeros = RandomMatrix(37, 2);
  for (int j = 1; j <= 37; ++j) zeros[5][j] = zeros[20][j] = 0.0;
  zeros.SetColumn(11, 0.0);
  QorMatrix scaled = RandomRectangularMatrix(41, 30, 3);
  for (int i = 1; i <= 41; ++i)
    for (int j = 1; j <= 30; ++j) scaled[i][j] *= std::pow(10.0, 20 * (j % 11) - 100);
  QorMatrix tallScaled = RandomRectangularMatrix(50, 29, 4);
  for (int i = 1; i <= 50; i += 3)
    for (int j = 1; j <= 29; ++j) tallScaled[i][j] *= 1e-150;
  return {{"square 13", RandomMatrix(13, 1)},
          {"37 with zero rows and column", zeros},
          {"41x30 scaled columns", scaled},
          {"50x29 after QR, scaled rows", tallScaled},
          {"70x9 after QR", RandomRectangularMatrix(70, 9, 5)},
          {"zero 9x9", QorMatrix(9, 9)},
          {"1x1", QorMatrix(1, 1, -3.0)}};
}

// Values, then U and V where the mode gives them.
void Decompose(const QorMatrix &A, int mode, QorVector *s, QorMatrix *U, QorMatrix *V) {
  QorFactorizedSVD F(A);
  if (mode == 1) F.GetSingularValues(s);
  if (mode == 2) F.GetSingularValuesAndV(s, V);
  if (mode == 3) F.GetSingularValuesAndU(s, U);
  if (mode == 4) F.GetSVD(s, V, U);
}

TEST_F(FactorizedSVDBitsTest, DecompositionIsThePlainAlgorithmToTheBit) {
  for (const Case &c : Cases()) {
    const int m = c.A.Rows(), n = c.A.Columns();
    for (int mode = 1; mode <= 4; ++mode) {
      PlainSVD plain(c.A);
      ASSERT_TRUE(plain.Run(mode)) << c.name;
      OnEveryPathAndThreadCount([&](const std::string &setting) {
        const std::string where = c.name + std::string(" mode ") + std::to_string(mode) + setting;
        QorVector s;
        QorMatrix U, V;
        Decompose(c.A, mode, &s, &U, &V);
        ASSERT_EQ(s.Size(), n) << where;
        int differences = 0;
        for (int j = 1; j <= n; ++j) differences += !SameBits(s[j], plain.w[j]);
        for (int i = 1; mode >= 3 && i <= m; ++i)
          for (int j = 1; j <= n; ++j) differences += !SameBits(U[i][j], plain.a[i][j]);
        for (int i = 1; mode % 2 == 0 && i <= n; ++i)
          for (int j = 1; j <= n; ++j) differences += !SameBits(V[i][j], plain.v[i][j]);
        EXPECT_EQ(differences, 0) << where;
      });
    }
  }
  EXPECT_EQ(Output(), "");
}

}  // namespace
