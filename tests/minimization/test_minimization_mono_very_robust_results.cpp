/*
 * Tests the results of QorMinimizationMonoVeryRobust: the local minima it lists, the stored points
 * and neighbours, the printed report, its status texts and the files and program of QorPlot. The
 * fixture runs each test in a directory named after the process id, because the plot files have
 * fixed names. The objectives are a cosine with an infeasible hole, a parabola and a function that
 * is infeasible everywhere. RunToEnd repeats the search call until the status stops being
 * negative.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

// The plot files have fixed names: each test works in a directory of its own process.
class MonoVeryRobustResultsTest : public QorTest {
 protected:
  // Saves the starting directory, then creates and enters the per-process directory; only chdir is
  // checked, since mkdir fails harmlessly when the directory already exists.
  void SetUp() override {
    QorTest::SetUp();
    // With a null buffer getcwd allocates the string itself, so it is copied into home_ and then
    // freed.
    char *cwd = getcwd(nullptr, 0);
    home_ = cwd;
    std::free(cwd);
    directory_ = home_ + "/mono_results_" + std::to_string(getpid());
    mkdir(directory_.c_str(), 0700);
    ASSERT_EQ(chdir(directory_.c_str()), 0);
  }
  void TearDown() override {
    // Deletes the three fixed-name files a test may leave behind; rmdir below succeeds only if the
    // directory is then empty.
    for (const char *name : {"Tiltle.tmp", "QorMinimumMonoROB.QOR", "QorMinimumTwoROB.QOR"})
      std::remove(name);
    EXPECT_EQ(chdir(home_.c_str()), 0);
    rmdir(directory_.c_str());
    QorTest::TearDown();
  }

 private:
  std::string home_, directory_;
};

constexpr double pi = 3.14159265358979323846;

// cos t, undefined on (4.5, 5.5): on [0, 12] its local minima are -1 at pi and 3 pi, and the
// left end 5.5 of the second feasible part, where it rises to the right.
double HoledCosine(double t) {
  // The global flag marks the point infeasible; a value is still returned but the search must not
  // use it.
  if (t > 4.5 && t < 5.5) qorUnfeasible = 1;
  return std::cos(t);
}

// The same along coordinate 2 of a point, plus the other coordinates' part.
double HoledCosineInSecond(QorVector &x) { return HoledCosine(x[2]) + x[1] * x[1]; }

// Minimum 1 at t = 2.
double Quadratic(double t) { return (t - 2) * (t - 2) + 1; }
// Infeasible at every t, so a search never gets a feasible point.
double Nowhere(double) {
  qorUnfeasible = 1;
  return 0;
}

std::string Format(const char *format, double x) {
  char text[64];
  // snprintf truncates anything longer than 63 characters, so the result always fits the buffer.
  std::snprintf(text, sizeof text, format, x);
  return text;
}

int RunToEnd(QorMinimizationMonoVeryRobust *m) {
  int status = -1;
  // Status -1 means not finished, 0 means a value below the SetTollF threshold was found and 1
  // means the required precision was reached; a run that never finishes within 50 calls returns
  // -1.
  for (int run = 0; run < 50 && status < 0; run++) status = (*m)();
  return status;
}

// The minima listed are those of the function, each where its Part puts it: the smooth ones
// to the flatness of the search, the edge one to the edge searches' resolution.
TEST_F(MonoVeryRobustResultsTest, EveryLocalMinimumIsListed) {
  QorMinimizationMonoVeryRobust m(HoledCosine, 0.0, 12.0);
  ASSERT_EQ(RunToEnd(&m), 1);
  QorVector t, y;
  m.GetSolutions(&t, &y);
  ASSERT_EQ(t.Size(), 3);
  const double tStar[] = {pi, 5.5, 3 * pi};
  const double tolerance[] = {3e-4, 1e-6, 3e-4};
  for (int i = 1; i <= 3; i++) {
    EXPECT_NEAR(t[i], tStar[i - 1], tolerance[i - 1]) << i;
    // The stored values are exactly cos at the stored abscissas, so exact equality is expected.
    EXPECT_EQ(y[i], std::cos(t[i])) << i;
  }
  EXPECT_NEAR(m.GetSolutionValue(), -1.0, 1e-7);
  // Each minimum is a stored point not above its neighbours in its sub-interval.
  QorVector points, values, left, right;
  m.GetPoints(&points, &values);
  m.GetIntervals(&left, &right);
  // The hole (4.5, 5.5) splits [0, 12] into two feasible sub-intervals, and the edge minimum is
  // the left end of the second one.
  ASSERT_EQ(left.Size(), 2);
  EXPECT_EQ(left[2], t[2]);
  int found = 0;
  for (int j = 1; j <= points.Size(); j++)
    for (int i = 1; i <= 3; i++)
      if (points[j] == t[i]) {
        found++;
        // The edge minimum's left neighbour lies across the hole, so that neighbour is not
        // compared.
        if (j > 1 && points[j - 1] >= left[1] && !(points[j] == left[2])) {
          EXPECT_LE(values[j], values[j - 1]);
        }
        // The right end of the first sub-interval borders the hole, so its right neighbour belongs
        // to the other sub-interval.
        if (j < points.Size() && !(points[j] == right[1])) {
          EXPECT_LE(values[j], values[j + 1]);
        }
      }
  EXPECT_EQ(found, 3);
  // The report counts and stars them.
  m.QorPrint();
  std::string report = TakeOutput();
  EXPECT_NE(report.find("\n\nNumber of solutions detected: 3"), std::string::npos);
  size_t stars = 0;
  // One star marker is counted for each listed minimum.
  for (size_t at = report.find("    **********"); at != std::string::npos;
       at = report.find("    **********", at + 1))
    stars++;
  EXPECT_EQ(stars, 3u);
}

TEST_F(MonoVeryRobustResultsTest, FullPointsOfTheMinimaAlongACoordinate) {
  QorVector x(2, 0.5, 1.0);
  QorMinimizationMonoVeryRobust m(2, x, HoledCosineInSecond, 0.0, 12.0);
  ASSERT_EQ(RunToEnd(&m), 1);
  QorMatrix X;
  QorVector t, y;
  m.GetSolutions(&X, &t, &y);
  ASSERT_EQ(X.Rows(), t.Size());
  ASSERT_EQ(X.Columns(), 2);
  for (int i = 1; i <= t.Size(); i++) {
    EXPECT_EQ(X[i][1], 0.5);
    EXPECT_EQ(X[i][2], t[i]);
    // Coordinate 1 stays at 0.5, which adds 0.5 * 0.5 = 0.25 to every value.
    EXPECT_EQ(y[i], std::cos(t[i]) + 0.25);
  }
  QorMatrix rowsOnly;
  // The one-argument form returns the same matrix of full points.
  m.GetSolutions(&rowsOnly);
  EXPECT_TRUE(rowsOnly == X);
  // A scalar problem has no full points.
  QorMinimizationMonoVeryRobust scalar(HoledCosine, 0.0, 12.0);
  RunToEnd(&scalar);
  scalar.GetSolutions(&X, &t, &y);
  EXPECT_EQ(X.Rows(), 0);
  EXPECT_EQ(t.Size(), 3);
}

TEST_F(MonoVeryRobustResultsTest, NeighboursOfTheBestPoint) {
  QorVector x(2, 0.5, 1.0);
  QorMinimizationMonoVeryRobust m(2, x, HoledCosineInSecond, 0.0, 12.0);
  RunToEnd(&m);
  QorVector t, y;
  m.GetPoints(&t, &y);
  int best = 0;
  for (int j = 1; j <= t.Size(); j++)
    if (t[j] == m.GetTSolution()) best = j;
  // The best point needs at least two stored points to its left for the neighbour check.
  ASSERT_GT(best, 2);
  QorVector xLeft, xRight;
  double yLeft, yRight;
  // A distance of 2 takes the stored points two places to each side of the best one.
  m.GetNeighbours(2, &xLeft, &yLeft, &xRight, &yRight);
  EXPECT_EQ(yLeft, y[best - 2]);
  EXPECT_EQ(yRight, y[best + 2]);
  EXPECT_EQ(Values(xLeft), (std::vector<double>{0.5, t[best - 2]}));
  EXPECT_EQ(Values(xRight), (std::vector<double>{0.5, t[best + 2]}));
  // Beyond either end: 1e30 and the vector as it was.
  QorVector untouched(1, 7.0);
  // A distance equal to the point count lies past both ends, so the values are 1e30 and the
  // vectors are left as they were.
  m.GetNeighbours(t.Size(), &untouched, &yLeft, &xRight, &yRight);
  EXPECT_EQ(yLeft, 1e30);
  EXPECT_EQ(yRight, 1e30);
  EXPECT_EQ(Values(untouched), std::vector<double>{7.0});
}

// The whole report of a search that ends at set-up: an interval of zero width.
TEST_F(MonoVeryRobustResultsTest, ReportLayout) {
  // Start t0 = 2 with y0 = 1 on the interval [2, 2]: the single point is both the only solution
  // and the best one.
  QorMinimizationMonoVeryRobust m(2.0, 1.0, Quadratic, 2.0, 2.0);
  m.QorPrint();
  const std::string two = Format("%22.14e", 2.0), one = Format("%22.14e", 1.0);
  EXPECT_EQ(TakeOutput(),
            "\n\nValues in starting point\nt0 = " + two + "\ny0 = " + one +
                "\n\nBoundary values\ntMin = " + two + "\ntMax = " + two +
                "\n\nNumber of iterations in the last call: 0"
                "\nTotal number of feasible iterations 0"
                "\nTotal number of iterations  (feasible and unfeasible): 0"
                "\nTotal number of feasible iterations in constructor 0"
                "\nTotal number of iterations in constructor 0"
                "\nNumber of feasible intervals 1"
                "\n\niMin 1 iMax 1\n"
                "\n     i             t                          y"
                "\n     1 " +
                Format("%25.14e", 2.0) + " " + Format("%25.14e", 1.0) +
                "    **********"
                "\n\nNumber of solutions detected: 1"
                "\n\nNo. 1\n tS: 2.00000000000000e+00\n yS: 1.00000000000000e+00"
                "\n\nThe best solution is:\n tS: 2.00000000000000e+00\n yS: 1.00000000000000e+00"
                "\n\nFounded solutions with the required precision");
}

TEST_F(MonoVeryRobustResultsTest, StatusTexts) {
  const std::string notYet = "\n\nSolution not yet founded with the required precision";
  const std::string belowToll = "\n\nFounded solution with a value < to setTollF required";
  const std::string done = "\n\nFounded solutions with the required precision";
  auto endsWith = [](const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  QorMinimizationMonoVeryRobust m(HoledCosine, 0.0, 12.0);
  // After a single step the required precision is not reached yet.
  EXPECT_EQ(m(1), -1);
  m.QorPrint();
  EXPECT_TRUE(endsWith(TakeOutput(), notYet));
  // Since cos is at least -1, a threshold of -0.5 is met, giving status 0, while -2 is never met,
  // so the run goes on to full precision.
  m.SetTollF(-0.5);
  EXPECT_EQ(m(), 0);
  m.QorPrint();
  EXPECT_TRUE(endsWith(TakeOutput(), belowToll));
  m.SetTollF(-2.0);
  EXPECT_EQ(RunToEnd(&m), 1);
  m.QorPrint();
  EXPECT_TRUE(endsWith(TakeOutput(), done));
  // Without a feasible point nothing is printed or plotted.
  QorMinimizationMonoVeryRobust none(Nowhere, 0.0, 1.0);
  none.QorPrint();
  // Removing the title file first lets the access check show that QorPlot did not create it.
  std::remove("Tiltle.tmp");
  none.QorPlot("t", "x", "y");
  EXPECT_EQ(TakeOutput(), "");
  EXPECT_NE(access("Tiltle.tmp", F_OK), 0);
}

// The save stream's text form of a sparse matrix, elements by rows, from its own data.
std::string SparseText(int rows, int columns, const std::vector<std::vector<int>> &positions,
                       const std::vector<double> &values) {
  // Header lines give the dimensions and then the element count; each element follows as row,
  // column and value.
  std::string text = "\n " + std::to_string(rows) + " " + std::to_string(columns) + "\n " +
                     std::to_string(values.size());
  for (size_t e = 0; e < values.size(); e++)
    text += "\n" + std::to_string(positions[e][0]) + " " + std::to_string(positions[e][1]) +
            Format(" %22.15le", values[e]);
  return text;
}

std::string ReadFile(const char *name) {
  std::string text;
  // A file that cannot be opened reads as an empty string.
  if (FILE *file = std::fopen(name, "rb")) {
    int c;
    while ((c = std::fgetc(file)) != EOF) text += static_cast<char>(c);
    std::fclose(file);
  }
  return text;
}

// Row k holds sub-interval k's points at their places, the last row the local minima.
TEST_F(MonoVeryRobustResultsTest, PlotFilesFollowTheSaveLayout) {
  QorMinimizationMonoVeryRobust m(HoledCosine, 0.0, 12.0);
  RunToEnd(&m);
  // The percent signs must be written as they are, not taken as a format.
  m.QorPlot("cos with a hole, 100%", "t", "y %d");
  EXPECT_EQ(ReadFile("Tiltle.tmp"), "cos with a hole, 100%\nt\ny %d\n");
  QorVector t, y, left, right, tS, yS;
  m.GetPoints(&t, &y);
  m.GetIntervals(&left, &right);
  m.GetSolutions(&tS, &yS);
  // One row per feasible sub-interval, plus a final row for the minima.
  const int n = t.Size(), rows = left.Size() + 1;
  std::vector<std::vector<int>> positions;
  std::vector<double> abscissas, values;
  for (int k = 1; k < rows; k++)
    for (int j = 1; j <= n; j++)
      if (left[k] <= t[j] && t[j] <= right[k]) {
        positions.push_back({k, j});
        abscissas.push_back(t[j]);
        values.push_back(y[j]);
      }
  for (int i = 1; i <= tS.Size(); i++)
    for (int j = 1; j <= n; j++)
      if (t[j] == tS[i]) {
        positions.push_back({rows, j});
        abscissas.push_back(t[j]);
        values.push_back(y[j]);
      }
  // The file holds the abscissa matrix followed by the value matrix, both with the same positions.
  EXPECT_EQ(ReadFile("QorMinimumMonoROB.QOR"),
            SparseText(rows, n, positions, abscissas) + SparseText(rows, n, positions, values));
  EXPECT_EQ(TakeOutput(), "");
}

// A stand-in plot program on the search path leaves a mark when it runs.
class PlotProgram {
 public:
  // Writes a shell script under the plot program's name into a subdirectory and puts that
  // subdirectory first on PATH; each time the script runs it appends one line to the mark file.
  PlotProgram() : directory_("plot_bin_" + std::to_string(getpid())) {
    mkdir(directory_.c_str(), 0700);
    std::string program = directory_ + "/QorPlotMonoROB.exe";
    FILE *file = std::fopen(program.c_str(), "w");
    std::fputs("#!/bin/sh\necho run >> plot_ran.txt\n", file);
    std::fclose(file);
    chmod(program.c_str(), 0700);
    const char *path = std::getenv("PATH");
    // An unset PATH is saved as empty, and the destructor restores it that way.
    savedPath_ = path ? path : "";
    char *cwd = getcwd(nullptr, 0);
    setenv("PATH", (std::string(cwd) + "/" + directory_ + ":" + savedPath_).c_str(), 1);
    std::free(cwd);
    // A stale mark file from earlier would make Marks report a run that did not happen.
    std::remove("plot_ran.txt");
  }
  ~PlotProgram() {
    setenv("PATH", savedPath_.c_str(), 1);
    std::remove((directory_ + "/QorPlotMonoROB.exe").c_str());
    rmdir(directory_.c_str());
    std::remove("plot_ran.txt");
  }
  std::string Marks() const { return ReadFile("plot_ran.txt"); }

 private:
  std::string directory_, savedPath_;
};

TEST_F(MonoVeryRobustResultsTest, PlotProgramRunsOnlyWithThePlotSwitch) {
  PlotProgram program;
  QorMinimizationMonoVeryRobust m(Quadratic, 0.0, 4.0);
  RunToEnd(&m);
  m.QorPlot("title", "t", "y");
  // Without the plot switch QorPlot does not start the program.
  EXPECT_EQ(program.Marks(), "");
  m.SetPlot(1);
  m.QorPlot("title", "t", "y");
  EXPECT_EQ(program.Marks(), "run\n");
}

}  // namespace
