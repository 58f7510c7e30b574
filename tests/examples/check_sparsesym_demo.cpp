// Checks what sparsesym_demo left in its output file: the three solutions, known exactly.
#include <cmath>
#include <cstdio>
#include <string>

#include "example_check.h"

int main() {
  ExampleCheck check("sparsesym_demo");
  std::string text;
  if (!check.Read("QorFile.txt", &text)) return 1;
  // The three examples must appear in this order, since each later search starts where the
  // previous vector ended, and Example 9.1 must open the file, three blank lines included.
  size_t at = text.find("\n\n\n* Example 9.1 *");
  check.Check(at == 0, "output does not start with Example 9.1");
  check.CheckClose(check.VectorAfter(text, "Solution", &at),
                   {5. / 3, 2. / 3, 1. / 3, -1, 5. / 3}, 1e-12, "Example 9.1");

  at = text.find("\n\n\n* Example 9.2 *", at);
  check.Check(at != std::string::npos, "no Example 9.2");
  double difference = NAN;
  // The short-circuit keeps sscanf off an npos offset; the number right after the title must be x1
  // - x2 - 1 of the Example 9.2 solution, 25/11 - 4/11 - 1 = 10/11.
  check.Check(at != std::string::npos &&
                  std::sscanf(text.c_str() + at, "\n\n\n* Example 9.2 *\n%lf", &difference) == 1 &&
                  std::fabs(difference - 10. / 11) < 1e-6,
              "Example 9.2: x1 - x2 - 1 is not 10/11");
  check.CheckClose(check.VectorAfter(text, "Solution", &at),
                   {25. / 11, 4. / 11, 2. / 11, -16. / 11}, 1e-12, "Example 9.2");

  at = text.find("\n\n\n* Example 9.3 *", at);
  check.Check(at != std::string::npos, "no Example 9.3");
  // A tolerance of 0 demands exact values.
  check.CheckClose(check.VectorAfter(text, "b", &at), {1, 1.5, 1, 1}, 0, "Example 9.3");
  check.Check(text.find("Fatal") == std::string::npos, "a fatal error was written");
  return check.Result();
}
