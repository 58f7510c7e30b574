// Machine constants and the floating-point control set at start-up in the programs whose
// profile asks for it.
#ifndef ORVANUM_FOUNDATION_MACHINE_H
#define ORVANUM_FOUNDATION_MACHINE_H

// The largest value the library uses as an initial extreme and default tolerance: two units
// in the last place below the largest double.
constexpr double QOR_BIG = 1.7976931348623153e308;

// The initial function tolerance of the very robust one-dimensional minimizers.
extern double qorMinusHuge;

extern float qorMachEpsFloat;
extern double qorMachEpsDouble;
extern double qorPi;
extern double qorQrLqPrecision;

float QorComputeMachEpsFloat();
double QorComputeMachEpsDouble();

class QorFloatingPointControl {
 public:
  // Applies mode 0 at once and the second field's mode again at exit, but only in programs
  // whose profile sets the control word; elsewhere it only zeroes its fields.
  QorFloatingPointControl();
  // 0: every exception masked; 1: zero divide and overflow trap; 3: all trap; other values:
  // all but underflow and inexact trap.
  void SetMode(int mode);

  int mode;
  int modeAtExit;
};
extern QorFloatingPointControl qorFloatingPointControl;

#endif
