// What the checkers of the example programs share: failures counted and reported under the
// program's name, output files read whole, and the vectors a program printed under a title.
#ifndef ORVANUM_TESTS_EXAMPLES_EXAMPLE_CHECK_H
#define ORVANUM_TESTS_EXAMPLES_EXAMPLE_CHECK_H

#include <string>
#include <vector>

class ExampleCheck {
 public:
  explicit ExampleCheck(std::string program) : program_(std::move(program)) {}

  void Check(bool condition, const std::string &what);
  // The whole file; false (and a failure) when it cannot be read.
  bool Read(const char *name, std::string *text);
  // The elements of the vector printed under "\n<title>\n<className> No." at or after `from`
  // (className QorVector or QorVectorInt); `from` moves past it. Empty (and a failure) when
  // there is none.
  std::vector<double> VectorAfter(const std::string &text, const std::string &title, size_t *from,
                                  const std::string &className = "QorVector");
  // |actual - expected| <= tolerance (1 + |expected|), element by element.
  void CheckClose(const std::vector<double> &actual, const std::vector<double> &expected,
                  double tolerance, const std::string &what);
  // The exit code of the checker.
  int Result() const { return failures_ == 0 ? 0 : 1; }

 private:
  std::string program_;
  int failures_ = 0;
};

#endif
