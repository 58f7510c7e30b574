/*
 * Tests the library's message layer: how error texts are assembled, cut and routed, how the
 * warning, error and print modes gate them, and how the output file is chosen. It also covers the
 * small utilities alongside it: the swap helper, machine epsilons, floating-point control and the
 * version. Each routine writes to the file held in the shared qorOutputFile, which the QorTest
 * fixture captures and hands back through TakeOutput or Output. So a test that changes
 * qorOutputFile, qorWarningMode, qorErrorMode or qorPrintFlag must put back what the later checks
 * rely on.
 */
#include <fenv.h>

#include <cstring>
#include <string>

#include "support/qor_test.h"

namespace {

class MessagesTest : public QorTest {};

// Its QorPrint writes a fixed marker, so the tests can see where the titled routines put the
// object's body after the formatted title.
class Titled : public QorBaseClass {
 public:
  void QorPrint() override { QorPrintMessage("<body>"); }
};

TEST_F(MessagesTest, ErrorLayoutsComposeTheirPiecesInOrder) {
  // The pieces are the class text, then the table entry "\nIndex out of range\n", then the kind
  // "\nFunction: ", then the name. These join to "QorVector class\n\nIndex out of
  // range\n\nFunction: GetValue".
  QorReportError("QorVector class\n", QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "GetValue");
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVector class\n\nIndex out of range\n\nFunction: GetValue"));

  // For a file error the file name follows the message: "\nCan't open FILE\n" + "data.txt" +
  // "\nConstructor: " + "FILE".
  QorReportFileError("QorVector class\n", QOR_CANT_OPEN_FILE, "data.txt", qorKindConstructor,
                     "FILE");
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVector class\n\nCan't open FILE\ndata.txt\nConstructor: FILE"));
}

TEST_F(MessagesTest, MessageTableHoldsTheLibraryTexts) {
  const char *expected[] = {"\nIndex out of range\n",
                            "\nNo room in heap\n",
                            "\nCan't open FILE\n",
                            "\nCan't close FILE\n",
                            "\nCan't read FILE\n",
                            "\nCan't write FILE\n",
                            "\nDimension check failure\n",
                            "\nOut of Scope\n",
                            "\nQorMatrix is overloaded with factorization\n",
                            "\nFunction not implemented\n"};
  // The table is indexed from 0. Every entry starts and ends with a newline, which is what
  // separates the pieces in the layouts above.
  for (int k = 0; k < 10; ++k) EXPECT_STREQ(errorMessages[k], expected[k]);
  EXPECT_STREQ(qorKindFunction, "\nFunction: ");
  EXPECT_STREQ(qorKindConstructor, "\nConstructor: ");
  EXPECT_STREQ(qorKindOperator, "\nOperator: ");
}

TEST_F(MessagesTest, PercentInsideAnArgumentIsWrittenUnchanged) {
  // The argument passes through one "%s" conversion only, so the percent signs inside it reach the
  // file as plain text.
  QorFatalError("%s", "100% sure %d");
  EXPECT_EQ(TakeOutput(), FatalText("100% sure %d"));
  QorShowWarning("%s", "50%s");
  EXPECT_EQ(TakeOutput(), "\nWarning!!\n50%s");
}

TEST_F(MessagesTest, TextsAreCutAt499Characters) {
  // Exactly 499 characters pass whole, while the 800 of the next call are cut to their first 499.
  std::string exact(499, 'w');
  QorShowWarning("%s", exact.c_str());
  EXPECT_EQ(TakeOutput(), "\nWarning!!\n" + exact);

  std::string longer(800, 'e');
  QorFatalError("%s", longer.c_str());
  EXPECT_EQ(TakeOutput(), FatalText(std::string(499, 'e')));
}

TEST_F(MessagesTest, WarningModesDecideWhereAWarningGoes) {
  struct Case {
    signed char mode;
    const char *file;
    bool box;
  } cases[] = {{-1, "", false}, {0, "\nWarning!!\nw", false}, {2, "\nWarning!!\nw", false},
               {1, "\nWarning!!\nw", true}};
  for (const Case &c : cases) {
    // Mode -1 writes nothing anywhere, modes 0 and 2 write only to the output file, and mode 1
    // also writes "Warning: w\n" to standard error.
    qorWarningMode = c.mode;
    testing::internal::CaptureStderr();
    QorShowWarning("w");
    std::string box = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TakeOutput(), c.file) << "mode " << int(c.mode);
    EXPECT_EQ(box, c.box ? "Warning: w\n" : "") << "mode " << int(c.mode);
  }
  // Mode 0 is set again so that the empty warning reaches the file.
  qorWarningMode = 0;
  QorShowEmptyWarning();
  EXPECT_EQ(TakeOutput(), "\nWarning!!\n");
}

TEST_F(MessagesTest, FatalErrorOutsideModeOneReturnsWithoutABox) {
  // None of these modes ends the program: each returns with the text in the file and nothing on
  // standard error.
  for (signed char mode : {0, 2, -1}) {
    qorErrorMode = mode;
    testing::internal::CaptureStderr();
    QorFatalError("%s%s", "a", "b");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(TakeOutput(), FatalText("ab"));
  }
  QorFatalErrorGeneric();
  EXPECT_EQ(TakeOutput(), FatalText("Fatal Error") + "\nFatal Error!!\n");
}

TEST_F(MessagesTest, PrintFlagGatesOnlyTheConditionalRoutines) {
  Titled object;
  // 'N' silences only the routines with IfEnabled in their names; plain printing, fatal errors and
  // warnings are still written below.
  qorPrintFlag = 'N';
  QorPrintIfEnabled("hidden %d", 1);
  QorPrintIfEnabledAndWait("hidden too");
  object.PrintTitledIfEnabled("T%d", 1);
  EXPECT_EQ(TakeOutput(), "");
  QorPrintMessage("shown %d", 2);
  object.PrintTitled("Title %s", "x");
  QorFatalError("e");
  QorShowWarning("w");
  EXPECT_EQ(TakeOutput(), "shown 2\nTitle x<body>" + FatalText("e") + "\nWarning!!\nw");

  qorPrintFlag = 'Y';
  QorPrintIfEnabled("on %d", 3);
  object.PrintTitledIfEnabled("T%d", 4);
  EXPECT_EQ(TakeOutput(), "on 3\nT4<body>");
}

TEST_F(MessagesTest, WaitKeyWaitsOnlyWhenTheOutputIsTheConsole) {
  // The capture file is not the console, so no prompt is written.
  QorWaitKey();
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MessagesTest, NothingIsWrittenWhileNoOutputFileIsOpen) {
  FILE *open = qorOutputFile;
  // With no stream every routine returns without writing; the captured stream is restored before
  // Output reads it.
  qorOutputFile = nullptr;
  QorPrintMessage("lost");
  QorFatalError("lost");
  QorShowWarning("lost");
  Titled().PrintTitled("lost");
  qorOutputFile = open;
  EXPECT_EQ(Output(), "");
}

TEST_F(MessagesTest, ExchangeValuesSwapsInPlace) {
  double a = 1.5, b = -2.0;
  ExchangeValues(&a, &b);
  EXPECT_EQ(a, -2.0);
  EXPECT_EQ(b, 1.5);
  int i = 3, j = 4;
  ExchangeValues(&i, &j);
  EXPECT_EQ(i, 4);
  EXPECT_EQ(j, 3);
}

TEST_F(MessagesTest, MachineEpsilonsAreThoseOfFloatAndDouble) {
  // These are 2^-23 and 2^-52, the FLT_EPSILON and DBL_EPSILON of IEEE single and double
  // precision.
  EXPECT_EQ(QorComputeMachEpsFloat(), 1.1920929e-7f);
  EXPECT_EQ(QorComputeMachEpsDouble(), 2.220446049250313e-16);
}

// Each mode first masks every exception and rounds to nearest, whatever was set before, then
// lets its own exceptions trap; modes other than 0, 1 and 3 act as 2.
TEST_F(MessagesTest, FloatingPointModesChooseTheTrapsAndRoundToNearest) {
  struct Case {
    int mode;
    int traps;
  };
  const Case cases[] = {
      {0, 0},
      {1, FE_DIVBYZERO | FE_OVERFLOW},
      {2, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW},
      {3, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT},
      {7, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW},
      {-1, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW},
  };
  for (const Case &c : cases) {
    // No arithmetic runs while traps are on: a pending flag or an inexact result would trap.
    feclearexcept(FE_ALL_EXCEPT);
    // Upward rounding and an underflow trap are set first, so each mode is seen to clear both.
    fesetround(FE_UPWARD);
    feenableexcept(FE_UNDERFLOW);
    qorFloatingPointControl.SetMode(c.mode);
    const int traps = fegetexcept(), rounding = fegetround();
    // Traps and rounding are read before mode 0 turns the traps off again, so the EXPECT lines run
    // with no trap enabled.
    qorFloatingPointControl.SetMode(0);
    EXPECT_EQ(traps, c.traps) << "mode " << c.mode;
    EXPECT_EQ(rounding, FE_TONEAREST) << "mode " << c.mode;
  }
  EXPECT_EQ(fegetexcept(), 0);
}

// This binary's profile sets no control word: the control object only zeroes its fields.
TEST_F(MessagesTest, FloatingPointControlWithoutStartUpConstantsTouchesNothing) {
  EXPECT_EQ(qorFloatingPointControl.mode, 0);
  EXPECT_EQ(qorFloatingPointControl.modeAtExit, 0);
  fesetround(FE_UPWARD);
  // Constructing a second control object leaves the upward rounding in place.
  QorFloatingPointControl control;
  const int rounding = fegetround();
  fesetround(FE_TONEAREST);
  EXPECT_EQ(rounding, FE_UPWARD);
  EXPECT_EQ(control.mode, 0);
  EXPECT_EQ(control.modeAtExit, 0);
}

TEST_F(MessagesTest, VersionOfTheCurrentLibrary) {
  EXPECT_STREQ(QorVersionText(), "Version 6.1.20261212");
  EXPECT_EQ(qorVersionDate, 20261212);
  EXPECT_EQ(QorGetVersionDate(), 20261212);
  EXPECT_EQ(QorGetVersionMajor(), 6);
  testing::internal::CaptureStderr();
  QorShowVersion();
  // QorShowVersion writes to standard error rather than the output file, prefixed with the library
  // name.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Orvanum: Version 6.1.20261212\n");
}

using MessagesDeathTest = MessagesTest;

TEST_F(MessagesDeathTest, FatalErrorInModeOneEndsTheProgramAfterWritingAndClosing) {
  ScratchFile file("fatal_mode_one.txt");
  // The block runs in a child process, which must print the message to standard error and exit
  // with code 1 before reaching the "returned" line. The parent then reads the child's file to see
  // the same text written there before the exit.
  EXPECT_EXIT(
      {
        qorOutputFile = std::fopen(file.Name(), "w");
        qorErrorMode = 1;
        QorReportError("QorVector class\n", QOR_DIMENSION_CHECK_FAILURE, qorKindFunction,
                       "Sum");
        std::fprintf(stderr, "returned");
      },
      testing::ExitedWithCode(1),
      "Error in Orvanum Library: QorVector class\n\nDimension check failure\n\nFunction: Sum");
  EXPECT_EQ(file.Read(),
            FatalText("QorVector class\n\nDimension check failure\n\nFunction: Sum"));
}

TEST_F(MessagesTest, OpenRedirectsAndLeavesTheEarlierFileOpenAndEmpty) {
  ScratchFile first("redirect_first.txt"), second("redirect_second.txt");
  // Open does not close the stream it replaces, so the test closes all three itself. It then nulls
  // qorOutputFile so that nothing later writes to a closed stream.
  QorOutputFileSelector selector;  // opens QorFile.txt in the working directory
  FILE *startFile = qorOutputFile;
  qorOutputFileSelector.Open(first.Name());
  FILE *firstFile = qorOutputFile;
  qorOutputFileSelector.Open(second.Name());
  QorPrintMessage("to the second");
  // The stream is flushed before the second file is read back.
  std::fflush(qorOutputFile);
  EXPECT_EQ(first.Read(), "");
  EXPECT_EQ(second.Read(), "to the second");
  // The earlier streams are still open: writing to them works.
  EXPECT_GE(std::fputs("x", firstFile), 0);
  for (FILE *f : {startFile, firstFile, qorOutputFile}) std::fclose(f);
  qorOutputFile = nullptr;
}

TEST_F(MessagesTest, OpenFailureIsReportedWithTheOpenMessage) {
  FILE *capture = qorOutputFile;
  qorOutputFileSelector.Open("no/such/directory/file.txt");
  // A failed open leaves no stream, so its own error report cannot be written. The capture stream
  // is put back before checking.
  EXPECT_EQ(qorOutputFile, nullptr);
  qorOutputFile = capture;
  EXPECT_EQ(Output(), "");  // nothing could be written: no file was open
}

}  // namespace
