/*
 * Saves the library's output file, error and warning modes, print flag and parallel switch in
 * SetUp, then points output at a temporary file; TearDown puts them all back. The threads fixture
 * wraps the base one, saving the OpenMP thread count after it and restoring it before it. Output
 * reads the capture from its start and leaves the position at the end. The free helpers flatten
 * 1-based vectors and matrices, build expected file text, and redirect descriptor 0 for a
 * StdinFrom's lifetime.
 */
#include "support/qor_test.h"

#include <fcntl.h>
#include <omp.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

// The test binary is a program of the library like any other: threads allowed.
const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

void QorTest::SetUp() {
  savedOutput_ = qorOutputFile;
  savedErrorMode_ = qorErrorMode;
  savedWarningMode_ = qorWarningMode;
  savedPrintFlag_ = qorPrintFlag;
  savedParallel_ = qorParallel;
  // The runtime's dynamic setting is saved so TearDown restores it rather than leaving it off.
  savedDynamic_ = omp_get_dynamic();
  capture_ = std::tmpfile();
  ASSERT_NE(capture_, nullptr);
  qorOutputFile = capture_;
  qorErrorMode = 0;
  qorWarningMode = 0;
  qorPrintFlag = 'Y';
  qorParallel = 1;
  // Teams as large as a test asks for, however busy the machine running the tests.
  QorMachineLoad().Pin(0);
  omp_set_dynamic(0);
}

void QorTest::TearDown() {
  qorOutputFile = savedOutput_;
  qorErrorMode = savedErrorMode_;
  qorWarningMode = savedWarningMode_;
  qorPrintFlag = savedPrintFlag_;
  qorParallel = savedParallel_;
  QorMachineLoad().Unpin();
  omp_set_dynamic(savedDynamic_);
  if (capture_) std::fclose(capture_);
}

void QorThreadsTest::SetUp() {
  QorTest::SetUp();
  savedThreads_ = omp_get_max_threads();
}

void QorThreadsTest::TearDown() {
  // Restored before the base TearDown, the reverse of SetUp's order.
  omp_set_num_threads(savedThreads_);
  QorTest::TearDown();
}

std::string QorTest::Output() {
  // Flushing first makes buffered writes reach the file before it is reread.
  std::fflush(capture_);
  std::rewind(capture_);
  std::string text;
  char buffer[4096];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, capture_)) > 0) text.append(buffer, count);
  // Seeking to the end makes later writes append instead of overwriting text already read.
  std::fseek(capture_, 0, SEEK_END);
  return text;
}

std::string QorTest::TakeOutput() {
  std::string text = Output();
  // Both capture_ and qorOutputFile take the new file, so the library never writes to the closed
  // stream.
  std::fclose(capture_);
  capture_ = std::tmpfile();
  qorOutputFile = capture_;
  return text;
}

void ExpectRelClose(double actual, double expected, double tolerance, const char *what) {
  // Absolute below magnitude 1, relative above it: expected 200 with tolerance 1e-6 allows 2e-4,
  // expected 0.5 allows 1e-6.
  double scale = std::fabs(expected) > 1.0 ? std::fabs(expected) : 1.0;
  EXPECT_LE(std::fabs(actual - expected), tolerance * scale)
      << what << ": actual " << actual << ", expected " << expected;
}

std::vector<double> Values(const QorVector &v) {
  std::vector<double> values;
  for (int i = 1; i <= v.Size(); ++i) values.push_back(v[i]);
  return values;
}

std::vector<int> Values(const QorVectorInt &v) {
  std::vector<int> values;
  for (int i = 1; i <= v.Size(); ++i) values.push_back(v[i]);
  return values;
}

std::vector<double> Values(const QorMatrix &A) {
  std::vector<double> values;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j) values.push_back(A[i][j]);
  return values;
}

std::vector<int> Values(const QorMatrixInt &A) {
  std::vector<int> values;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j) values.push_back(A[i][j]);
  return values;
}

std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string text;
  for (unsigned b : bytes) text.push_back(static_cast<char>(b));
  return text;
}

std::string VectorText(const QorVector &x) {
  std::string text = std::to_string(x.Size()) + "\n";
  char number[40];
  for (int i = 1; i <= x.Size(); i++) {
    // %.17g gives enough digits to read each double back to the same bits.
    std::snprintf(number, sizeof number, "%.17g\n", x[i]);
    text += number;
  }
  return text;
}

std::string FatalText(const std::string &text) {
  return "\nFatal Error in Orvanum Library!!\n" + text;
}

// Process 4321 with "data.txt" gives "4321_data.txt".
ScratchFile::ScratchFile(const std::string &name) : name_(std::to_string(getpid()) + "_" + name) {}

std::string ScratchFile::Read() const {
  std::ifstream in(name_, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void ScratchFile::Write(const std::string &content) const {
  std::ofstream out(name_, std::ios::binary);
  out << content;
}

StdinFrom::StdinFrom(const char *path) : saved_(dup(0)) {
  int fd = open(path, O_RDONLY);
  dup2(fd, 0);
  close(fd);
  // Drops any end-of-file or error flag left on stdin.
  clearerr(stdin);
}

StdinFrom::~StdinFrom() {
  // Discards characters stdin buffered from the file so they are not read after the original input
  // returns.
  __fpurge(stdin);
  dup2(saved_, 0);
  close(saved_);
  clearerr(stdin);
}
