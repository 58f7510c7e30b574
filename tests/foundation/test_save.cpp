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

// The matrix kinds of one triangle, a diagonal, a band and a sparse matrix, with values exact in
// binary and in sixteen digits.
struct MatrixKinds {
  QorMatrixLeft L{3, 3, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  QorMatrixRight R{2, 2, 1.0, 2.0, 3.0};
  QorMatrixSymmetric S{2, 2, 1.0, -2.0, 3.0};
  QorMatrixDiagonal D{2, 0.5, -1.0};
  QorMatrixBand B{3, 3, 1, 1};  // rows 1 and 3 have a column outside 1 .. 3 in their band
  QorMatrixSparse P{2, 3}, empty{2, 2};
  MatrixKinds() {
    B.SetDiagonal(-1, QorVector(2, 3.0, 6.0));
    B.SetDiagonal(0, QorVector(3, 1.0, 4.0, 7.0));
    B.SetDiagonal(1, QorVector(2, 2.0, 5.0));
    P.SetValue(2, 1, -1.0);  // stored out of order: written by rows, then by columns
    P.SetValue(1, 3, 0.5);
    P.SetValue(1, 1, 2.0);
  }
};

const char *const one = "  1.000000000000000e+00", *const two = "  2.000000000000000e+00",
                  *const three = "  3.000000000000000e+00", *const four = "  4.000000000000000e+00",
                  *const five = "  5.000000000000000e+00", *const six = "  6.000000000000000e+00",
                  *const seven = "  7.000000000000000e+00",
                  *const minusTwo = " -2.000000000000000e+00",
                  *const half = "  5.000000000000000e-01",
                  *const minusOne = " -1.000000000000000e+00";

TEST_F(SaveTest, MatrixKindsInTextFollowTheirLayout) {
  ScratchFile file("save_kinds.txt");
  MatrixKinds m;
  QorSave save(file.Name());
  save << m.L << m.R << m.S << m.D << m.B << m.P << m.empty;
  save.End();
  const std::string text =
      std::string(" 3 3\n") + one + "\n" + two + three + "\n" + four + five + six + "\n" +
      " 2 2\n" + one + two + "\n" + three + "\n" + " 2 2\n" + one + "\n" + minusTwo + three + "\n" +
      " 2 \n" + " 5.000000000000000e-01\n -1.000000000000000e+00\n" + "\n 3 3 1 1\n" + one + two +
      "\n" + three + four + five + "\n" + six + seven + "\n" + "\n 2 3\n 3" + "\n1 1" + two +
      "\n1 3" + half + "\n2 1" + minusOne + "\n 2 2\n 0";
  EXPECT_EQ(file.Read(), text);
  // Appending text puts a line feed between the old and the new.
  save(file.Name(), 'a');
  save << m.P;
  save.End();
  EXPECT_EQ(file.Read(),
            text + "\n" + "\n 2 3\n 3" + "\n1 1" + two + "\n1 3" + half + "\n2 1" + minusOne);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(SaveTest, MatrixKindsUnformattedAreTheirStoredBlocks) {
  ScratchFile file("save_kinds.bin");
  MatrixKinds m;
  QorSave save('u', file.Name());
  save << m.L << m.R << m.S << m.D << m.B << m.P << m.empty << QorMatrixLeft();
  save.End();
  // Element 0 of each block carries no value and is 0; the band keeps a slot for the column
  // left of row 1 and the one right of row 3.
  const std::string raw = I({3, 3}) + D({0, 1, 2, 3, 4, 5, 6}) + I({2, 2}) + D({0, 1, 2, 3}) +
                          I({2, 2}) + D({0, 1, -2, 3}) + I({2}) + D({0.5, -1}) + I({3, 3, 1, 1}) +
                          D({0, 0, 1, 2, 3, 4, 5, 6, 7, 0}) + I({2, 3, 3}) + I({1, 1, 2}) +
                          I({1, 3, 1}) + D({2, 0.5, -1}) + I({2, 2, 0}) + I({0, 0});
  EXPECT_EQ(file.Read(), raw);
  save('u', file.Name(), 'a');
  save << m.D;
  save.End();
  EXPECT_EQ(file.Read(), raw + I({2}) + D({0.5, -1}));
  EXPECT_EQ(TakeOutput(), "");
}

// Every kind with a loader of the stream's form reads back what the stream wrote, bit for bit
// (the values need fewer than sixteen digits). The sparse text form has a count line that the
// sparse text file lacks, so only its unformatted form goes back through the loader.
TEST_F(SaveTest, MatrixKindsRoundTripThroughTheClassLoaders) {
  ScratchFile file("save_kinds_round_trip.dat");
  const char *name = file.Name();
  MatrixKinds m;
  for (bool unformatted : {false, true}) {
    SCOPED_TRACE(unformatted);
    SaveAlone(name, unformatted, m.L);
    EXPECT_TRUE((unformatted ? QorMatrixLeft('b', name) : QorMatrixLeft(name)) == m.L);
    SaveAlone(name, unformatted, m.R);
    EXPECT_TRUE((unformatted ? QorMatrixRight('b', name) : QorMatrixRight(name)) == m.R);
    SaveAlone(name, unformatted, m.S);
    EXPECT_TRUE((unformatted ? QorMatrixSymmetric('b', name) : QorMatrixSymmetric(name)) == m.S);
    SaveAlone(name, unformatted, m.D);
    EXPECT_TRUE((unformatted ? QorMatrixDiagonal('b', name) : QorMatrixDiagonal(name)) == m.D);
    SaveAlone(name, unformatted, m.B);
    QorMatrixBand B = unformatted ? QorMatrixBand('b', name) : QorMatrixBand(name);
    ASSERT_EQ(B.Size(), m.B.Size());
    EXPECT_EQ(B.Lower(), 1);
    EXPECT_EQ(B.Upper(), 1);
    for (int i = 1; i <= 3; ++i)
      for (int j = B.FirstColumn(i); j <= B.LastColumn(i); ++j) EXPECT_EQ(B[i][j], m.B[i][j]);
  }
  SaveAlone(name, true, m.P);
  QorMatrixSparse P;
  Load(&P, 'b', name);
  ASSERT_EQ(P.Rows(), 2);
  ASSERT_EQ(P.Columns(), 3);
  EXPECT_EQ(P.CountStoredElements(), 3);
  EXPECT_EQ(P.GetValue(1, 1), 2.0);
  EXPECT_EQ(P.GetValue(1, 3), 0.5);
  EXPECT_EQ(P.GetValue(2, 1), -1.0);
  EXPECT_EQ(TakeOutput(), "");
}

// The sparse matrix's failed unformatted write names the function, the others the file.
TEST_F(SaveTest, AFailedSparseWriteNamesTheFunction) {
  QorMatrixSparse P(1, 20000);
  for (int j = 1; j <= 20000; ++j) P.SetValue(1, j, j);
  {
    QorSave save('u', "/dev/full");
    save << P;
    EXPECT_EQ(TakeOutput(), FatalText("QorSave class\nCan't write FILE\n\nFunction: Save"));
    save << P;
  }
  EXPECT_EQ(TakeOutput(), "");
}

}  // namespace
