// Test support: a fixture that makes errors return and captures the output file.
#ifndef ORVANUM_TESTS_QOR_TEST_H
#define ORVANUM_TESTS_QOR_TEST_H

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "orvanum.h"

// Errors and warnings are written to a temporary output file and return; `Output()` reads
// what has been written so far. Parallel regions get the teams the test asks for, whatever the
// machine's load and OMP_DYNAMIC: the load is pinned at 0 and the runtime's dynamic adjustment
// is off.
class QorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Output();
  // The output so far, then the file emptied for the next check.
  std::string TakeOutput();

 private:
  FILE *savedOutput_ = nullptr;
  FILE *capture_ = nullptr;
  signed char savedErrorMode_ = 0, savedWarningMode_ = 0;
  char savedPrintFlag_ = 0;
  int savedParallel_ = 0;
  int savedDynamic_ = 0;
};

// A QorTest that varies the OpenMP thread count and puts it back afterwards.
class QorThreadsTest : public QorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  int savedThreads_ = 1;
};

// The seconds of a user's function that reach the cut-off of a team.
inline constexpr double qorTeamSeconds = qorTeamOperations / qorOperationsPerSecond;

// Relative closeness with a readable failure message.
void ExpectRelClose(double actual, double expected, double tolerance, const char *what);

// The elements 1..n of a vector, for comparisons with a literal list.
std::vector<double> Values(const QorVector &v);
std::vector<int> Values(const QorVectorInt &v);
// The elements of a matrix in row order.
std::vector<double> Values(const QorMatrix &A);
std::vector<int> Values(const QorMatrixInt &A);

// A string of the given bytes, for exact binary file contents.
std::string Bytes(std::initializer_list<unsigned> bytes);
// The bytes of the values as the machine stores them, for unformatted file contents.
template <class T>
std::string RawBytes(std::initializer_list<T> values) {
  std::string bytes;
  for (T v : values) bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
  return bytes;
}

// The text form of a vector with every digit of its elements, for data files.
std::string VectorText(const QorVector &x);

// The full error text that an error of the usual layout writes to the output file.
std::string FatalText(const std::string &text);

// A scratch file in the test's working directory, removed by the destructor. The tests run
// as parallel processes in one directory, so the name is made unique by the process number.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string &name);
  ~ScratchFile() { std::remove(name_.c_str()); }
  const char *Name() const { return name_.c_str(); }
  std::string Read() const;
  void Write(const std::string &content) const;

 private:
  std::string name_;
};

// Standard input read from a file for the lifetime of the object (for the routines that wait
// for a key), then restored.
class StdinFrom {
 public:
  explicit StdinFrom(const char *path);
  ~StdinFrom();

 private:
  int saved_;
};

#endif
