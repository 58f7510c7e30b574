#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class SaveTest : public QorTest {};

std::string I(std::initializer_list<int32_t> values) { return RawBytes(values); }
std::string D(std::initializer_list<double> values) { return RawBytes(values); }

std::string WriteFailure(const std::string &fileName) {
  return FatalText("QorSave class\nCan't write FILE\n" + fileName);
}

TEST_F(SaveTest, TextFormsFollowTheirLayout) {
  ScratchFile file("save_text.txt");
  QorVectorIntArray adjacency(4, QorVectorInt(2, 2, 0));
  adjacency[1][1] = 1;
  adjacency[1][2] = -3;
  {
    QorSave save(file.Name());
    save << 42 << 1.5f << -0.25 << QorVectorInt(3, 1, -2, 30) << QorVector(2, 0.5, -1e-3)
         << QorVector() << QorMatrixInt(2, 2, 1, -2, 3, 4) << QorMatrix(1, 2, 1.0, -2.5)
         << adjacency << QorVectorArray() << QorString("a b");
  }
  EXPECT_EQ(file.Read(),
            " 42\n"
            "   1.5000000e+00\n"
            " -2.500000000000000e-01\n"
            " 3\n 1 -2 30\n"
            " 2\n 5.000000000000000e-01 -1.000000000000000e-03\n"
            " 0\n\n"
            " 2 2\n 1 -2\n 3 4\n"
            " 1 2\n  1.000000000000000e+00 -2.500000000000000e+00\n"
            " 2\n 2\n 1 -3\n 0\n\n\n"
            " 0\n\n"
            " 3\na b\n");
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(SaveTest, UnformattedFormsAreTheRawValues) {
  ScratchFile file("save_raw.bin");
  QorVectorArray rows(0, QorVectorInt(2, 1, 0));
  rows[1][1] = 2.0;
  QorMatrix A(1, 2, 1.0, -2.5);
  {
    QorSave save('u', file.Name());
    save << 42 << 1.5f << -0.25 << QorVectorInt(2, 7, -8) << QorVector(1, 0.5) << QorVector()
         << QorMatrixInt(1, 2, 5, 6) << A << QorMatrix() << rows;
  }
  std::string expected = I({42}) + RawBytes({1.5f}) + D({-0.25}) + I({2, 7, -8}) + I({1}) +
                         D({0.5}) + I({0}) + I({1, 2, 0, 5, 6}) + I({1, 2}) + D({0.0, 1.0, -2.5}) +
                         I({0, 0}) + I({2, 1}) + D({2.0}) + I({0});
  EXPECT_EQ(file.Read(), expected);
  EXPECT_EQ(TakeOutput(), "");
}

// One object alone in a file, in either form.
template <class T>
void SaveAlone(const char *fileName, bool unformatted, const T &x) {
  QorSave save(fileName);
  if (unformatted) save('u', fileName);
  save << x;
}

// What the stream writes of one object reads back through the class's own loader.
TEST_F(SaveTest, SavedObjectsRoundTripThroughTheClassLoaders) {
  ScratchFile file("save_round_trip.dat");
  const char *name = file.Name();
  const QorVector v(4, 1.0 / 3, -2.0, 1e-300, 6.02e23);
  const QorVectorInt k(3, INT32_MIN, 0, INT32_MAX);
  const QorMatrix A(2, 2, 1.0 / 7, 2.0, -3.0, 4e10);
  const QorMatrixInt B(2, 3, 1, 2, 3, -4, -5, -6);
  for (bool unformatted : {false, true}) {
    SCOPED_TRACE(unformatted);
    // Sixteen significant digits in text: within a unit or two of the last place.
    const double tolerance = unformatted ? 0.0 : 4e-16;
    SaveAlone(name, unformatted, v);
    QorVector v2 = unformatted ? QorVector('b', name) : QorVector(name);
    ASSERT_EQ(v2.Size(), 4);
    for (int i = 1; i <= 4; ++i) ExpectRelClose(v2[i], v[i], tolerance, "vector");
    SaveAlone(name, unformatted, k);
    EXPECT_TRUE((unformatted ? QorVectorInt('b', name) : QorVectorInt(name)) == k);
    SaveAlone(name, unformatted, A);
    QorMatrix A2 = unformatted ? QorMatrix('b', name) : QorMatrix(name);
    ASSERT_EQ(A2.Rows(), 2);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) ExpectRelClose(A2[i][j], A[i][j], tolerance, "matrix");
    SaveAlone(name, unformatted, B);
    EXPECT_TRUE((unformatted ? QorMatrixInt('b', name) : QorMatrixInt(name)) == B);
  }
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(SaveTest, AppendingAddsToTheFileAndTextBeginsWithALineFeed) {
  ScratchFile file("save_append.dat");
  QorSave save(file.Name());
  save << 1;
  save(file.Name(), 'a');  // the file held is ended first, so its line is there to append to
  save << 2;
  save.End();
  EXPECT_EQ(file.Read(), " 1\n\n 2\n");
  save('u', file.Name());
  save << 3;
  save('u', file.Name(), 'a');
  save << 4.0;
  save.End();
  EXPECT_EQ(file.Read(), I({3}) + D({4.0}));
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(SaveTest, EndClosesOnceAndLaterWritesDoNothing) {
  ScratchFile file("save_end.txt");
  {
    QorSave save(file.Name());
    save << 1;
    save.End();
    save << 2 << QorVector(1, 1.0) << QorMatrix(1, 1, 1.0) << QorString("x");
    save.End();
    EXPECT_EQ(file.Read(), " 1\n");
  }
  EXPECT_EQ(file.Read(), " 1\n");
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(SaveTest, AFailedOpenIsReportedAndLeavesNothingToWriteTo) {
  const char *missing = "no_such_dir/save.txt";
  QorSave save(missing);
  EXPECT_EQ(TakeOutput(), FatalText("QorSave class\nCan't open FILE\n" + std::string(missing)));
  save << 1 << 2.0 << QorVectorInt(2, 1, 2) << QorMatrixInt(1, 1, 1) << QorString("s");
  save('u', missing, 'a');
  EXPECT_EQ(TakeOutput(), FatalText("QorSave class\nCan't open FILE\n" + std::string(missing)));
  save << 1 << QorString("s");
  save.End();
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(SaveTest, FailedWritesAreReported) {
  {
    QorSave save("/dev/full");
    save << 1 << QorVector(2, 1.0, 2.0);
    EXPECT_EQ(TakeOutput(), "");
    save.End();
    EXPECT_EQ(TakeOutput(), WriteFailure("/dev/full"));
    save("/dev/full");
    save << 3;
  }
  EXPECT_EQ(TakeOutput(), WriteFailure("/dev/full"));
  {
    // Larger than the buffer: the write itself fails, the stream lets go of the file, and
    // nothing more is written or reported.
    QorSave save('u', "/dev/full");
    save << QorVector(100000);
    EXPECT_EQ(TakeOutput(), WriteFailure("/dev/full"));
    save << 1 << QorMatrix(2, 2);
  }
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(SaveTest, AStringHasNoUnformattedForm) {
  ScratchFile file("save_string.bin");
  {
    QorSave save('u', file.Name());
    save << 1 << QorString("abc") << 2;
  }
  EXPECT_EQ(TakeOutput(), FatalText("TODO QorString unformatted"));
  EXPECT_EQ(file.Read(), I({1, 2}));
}

// P A = L U for A = (1 4; 2 2): row 2 has the larger scaled pivot (2/2 against 1/4), so the
// factor holds (2 2) and (0.5 3) in pivoted order, each exact in binary.
TEST_F(SaveTest, GaussFactorizationsWriteMatrixPivotsAndFactor) {
  ScratchFile file("save_gauss.dat");
  QorFactorizedGauss F(2, 2, 1.0, 4.0, 2.0, 2.0);
  const double norm = 5.0;  // the largest row sum of absolute values
  SaveAlone(file.Name(), false, F);
  EXPECT_EQ(file.Read(),
            "\n 0 0\n 2 2\n"
            "  1.000000000000000e+00  4.000000000000000e+00\n"
            "  2.000000000000000e+00  2.000000000000000e+00\n");
  F.ConditionNumber();  // factors a copy, keeping the matrix
  SaveAlone(file.Name(), false, F);
  char normText[40];
  std::snprintf(normText, sizeof normText, "%22.15le", norm);
  EXPECT_EQ(file.Read(),
            "\n 1 0\n 2 2\n"
            "  1.000000000000000e+00  4.000000000000000e+00\n"
            "  2.000000000000000e+00  2.000000000000000e+00\n"
            " 2 2"
            "  2.000000000000000e+00  2.000000000000000e+00\n"
            "  5.000000000000000e-01  3.000000000000000e+00\n"
            " 0 " +
                std::string(normText) + " -1\n");
  SaveAlone(file.Name(), true, F);
  // The blocks as stored: the factor's rows were exchanged by pointer, not moved.
  EXPECT_EQ(file.Read(), I({1, 0, 2, 2}) + D({0, 1, 4, 2, 2}) + D({0, 0.5, 3, 2, 2}) + I({0}) +
                             D({norm}) + I({-1, 2, 2}));
  QorVector b(2, 9.0, 6.0), x;
  Solve(&F, b, &x);  // factors in place: the matrix is destroyed
  SaveAlone(file.Name(), false, F);
  EXPECT_EQ(file.Read().substr(0, 12), "\n 1 1\n 2 2\n ");
  SaveAlone(file.Name(), true, F);
  EXPECT_EQ(file.Read().substr(0, 16), I({1, 1, 2, 2}));
  EXPECT_EQ(file.Read().size(), 16u + 40 + 4 + 8 + 4 + 8);
  EXPECT_EQ(TakeOutput(), "");
}

}  // namespace
