// The outlier analysis of an experiment design: a planted far point heads the rankings in x
// space and in principal components, and a single variable has no principal components.
#include <gmock/gmock.h>

#include <string>

#include "support/qor_test.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ExperimentOutliersTest : public QorTest {};

TEST_F(ExperimentOutliersTest, AnalyzeOutliersFindsThePlantedPoint) {
  QorMatrix X(7, 2, 0., 0., 1., 0.1, 0.2, 1., 1., 1.1, 0.5, 0.4, 0.6, 0.9, 9., 8.);
  TakeOutput();
  X.AnalyzeOutliers();
  const std::string out = TakeOutput();
  EXPECT_THAT(out, HasSubstr("\n\nMax Min Distance in x Space\n\n   1    7 "));
  EXPECT_THAT(out, HasSubstr("\n\nMax Min Distance in Principal Component Space\n\n   1    7 "));
  EXPECT_THAT(out, HasSubstr("\n\nX-Outliers\n\nColumns   1"));
  EXPECT_THAT(out, HasSubstr("\n  7 "));
  EXPECT_THAT(out, HasSubstr(" ** WARNING **"));

  QorMatrix column(5, 1, 1., 2., 3., 2., 30.);
  column.AnalyzeOutliers();
  const std::string single = TakeOutput();
  EXPECT_THAT(single, Not(HasSubstr("Principal Component")));
  EXPECT_THAT(single, HasSubstr("X-Outliers"));
}

}  // namespace
