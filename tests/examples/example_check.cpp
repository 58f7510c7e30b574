/*
 * Implements the checks that the example checkers share. Check prints each failed condition under
 * the program's name and counts it, and Result turns that count into the exit code. Read and
 * VectorAfter report their own failures through Check. VectorAfter moves a cursor past each vector
 * it parses, so successive calls walk the output in order.
 */
#include "example_check.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

void ExampleCheck::Check(bool condition, const std::string &what) {
  if (condition) return;
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), what.c_str());
  ++failures_;
}

bool ExampleCheck::Read(const char *name, std::string *text) {
  std::ifstream file(name, std::ios::binary);
  Check(static_cast<bool>(file), std::string("no ") + name);
  if (!file) return false;
  text->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

std::vector<double> ExampleCheck::VectorAfter(const std::string &text, const std::string &title,
                                              size_t *from, const std::string &className) {
  std::vector<double> values;
  // %n stores how many characters were matched without counting in sscanf's result, so a
  // successful match returns exactly 2.
  const std::string head = "\n" + className + " No.%d\nSize %d\n%n";
  const size_t at = text.find("\n" + title + "\n" + className + " No.", *from);
  Check(at != std::string::npos, "no vector titled \"" + title + "\"");
  if (at == std::string::npos) return values;
  // Skips the newline and the title, landing on the newline that the head format expects first.
  const char *p = text.c_str() + at + title.size() + 1;
  int number = 0, size = 0, used = 0;
  if (std::sscanf(p, head.c_str(), &number, &size, &used) != 2 || size < 0) {
    Check(false, "unreadable vector \"" + title + "\"");
    return values;
  }
  p += used;
  for (int i = 1; i <= size; ++i) {
    int index = 0;
    double value = NAN;
    // Indexes must run 1..size in order; on any failure the cursor stays where it was.
    if (std::sscanf(p, "%d %lf%n", &index, &value, &used) != 2 || index != i) {
      Check(false, "element " + std::to_string(i) + " of \"" + title + "\" missing");
      return values;
    }
    values.push_back(value);
    p += used;
  }
  *from = p - text.c_str();
  return values;
}

void ExampleCheck::CheckClose(const std::vector<double> &actual,
                              const std::vector<double> &expected, double tolerance,
                              const std::string &what) {
  Check(actual.size() == expected.size(), what + ": wrong size");
  for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
    Check(std::fabs(actual[i] - expected[i]) <= tolerance * (1 + std::fabs(expected[i])),
          what + ": element " + std::to_string(i + 1) + " is " + std::to_string(actual[i]));
}
