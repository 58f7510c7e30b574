// The safeguarded parabolic step of the searches that keep a sorted set of points (the very
// robust one-dimensional minimizer and the robust root search).
#ifndef ORVANUM_MINIMIZATION_PARABOLIC_STEP_H
#define ORVANUM_MINIMIZATION_PARABOLIC_STEP_H

// The vertex t of the parabola through (ti, tm, tj), moved so that the step neither comes too
// close to a point nor stays in the narrower part of the bracket. tol is the resolution at tm.
inline double QorSafeguardedVertex(double t, double ti, double tm, double tj, double tol) {
  // A tenth of the gap from each point, or just under the resolution when that is smaller;
  // t is raised first, then lowered.
  auto confined = [tol](double v, double low, double high, double gap) {
    double delta = 0.1 * gap < tol ? 0.965 * tol : 0.1 * gap;
    if (v < low + delta) v = low + delta;
    if (v > high - delta) v = high - delta;
    return v;
  };
  double w1 = tm - ti;
  double w2 = tj - tm;
  if (t > tm) {
    if (w2 <= tol) return tm - 0.05 * w1;
    if (w1 > w2) return tm - 0.1 * w1;
    return confined(t, tm, tj, w2);
  }
  if (w1 <= tol) return tm + 0.5 * w2;
  if (w2 > w1) return tm + 0.1 * w2;
  return confined(t, ti, tm, w1);
}

#endif
