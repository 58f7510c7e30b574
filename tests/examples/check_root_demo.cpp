// Checks what root_demo left in its output file: the Neville previsions against Lagrange
// interpolation on the nearest points, the Bulirsch-Stoer previsions against the diagonal
// rational function through them (a linear system solved here), every root against bisection
// of its equation, the evaluation counts of the four set-ups and of the step-by-step run, and
// the event time of the ODE against a classical Runge-Kutta integration.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "example_check.h"

namespace {

using Vector = std::vector<double>;

ExampleCheck check("root_demo");

const Vector xs = {5.101153572647464, -0.5858531627256769, 1.458676912555765, 0.565283153095046,
                   -0.2310321319973876};
const Vector ys = {0.013120451134123, 0.052468291627363, 0.025192134726134, 0.032567142617336,
                   0.044127138234521};

// The points ordered by their distance from 0.
std::vector<std::pair<long double, long double>> Nearest() {
  std::vector<std::pair<long double, long double>> p;
  for (size_t i = 0; i < xs.size(); ++i) p.push_back({xs[i], ys[i]});
  std::sort(p.begin(), p.end(),
            [](const auto &a, const auto &b) { return std::fabs(a.first) < std::fabs(b.first); });
  return p;
}

// The polynomial through the k nearest points at 0, in Lagrange's form.
double Lagrange(int k) {
  const auto p = Nearest();
  long double sum = 0;
  for (int i = 0; i < k; ++i) {
    long double w = p[i].second;
    for (int j = 0; j < k; ++j)
      if (j != i) w *= (0 - p[j].first) / (p[i].first - p[j].first);
    sum += w;
  }
  return static_cast<double>(sum);
}

// The rational function through the k nearest points whose numerator has degree
// floor((k-1)/2) and denominator (with constant term 1) degree ceil((k-1)/2), at 0: the
// numerator's constant term, from p(x_i) - y_i (q(x_i) - 1) = y_i by Gauss elimination.
double Rational(int k) {
  const auto p = Nearest();
  const int mu = (k - 1) / 2, nu = k - 1 - mu;
  std::vector<std::vector<long double>> A(k, std::vector<long double>(k + 1));
  for (int i = 0; i < k; ++i) {
    long double power = 1;
    for (int j = 0; j <= mu; ++j, power *= p[i].first) A[i][j] = power;
    power = p[i].first;
    for (int j = 1; j <= nu; ++j, power *= p[i].first) A[i][mu + j] = -p[i].second * power;
    A[i][k] = p[i].second;
  }
  for (int c = 0; c < k; ++c) {
    int pivot = c;
    for (int r = c + 1; r < k; ++r)
      if (std::fabs(A[r][c]) > std::fabs(A[pivot][c])) pivot = r;
    std::swap(A[c], A[pivot]);
    for (int r = 0; r < k; ++r) {
      if (r == c) continue;
      const long double m = A[r][c] / A[c][c];
      for (int j = c; j <= k; ++j) A[r][j] -= m * A[c][j];
    }
  }
  return static_cast<double>(A[0][k] / A[0][0]);
}

void CheckPrevisions(const std::string &text, const std::string &title,
                     const std::function<double(int)> &expected, size_t *at) {
  *at = text.find(title, *at);
  check.Check(*at != std::string::npos, "no " + title);
  if (*at == std::string::npos) return;
  double previous = 0;
  for (int k = 1; k <= 5; ++k) {
    const double value = check.NumberAfter(text, "\n" + std::to_string(k) + " ", at);
    check.CheckClose({value}, {expected(k)}, 1e-12, title + " " + std::to_string(k));
    if (k > 1)
      check.CheckClose({check.NumberAfter(text, " ", at)}, {value - previous}, 1e-11,
                       title + " difference " + std::to_string(k));
    previous = value;
  }
}

struct Root {
  int total;
  double t;
};

// The finder printed under the title at or after `at`.
Root RootAfter(const std::string &text, const std::string &title, size_t *at) {
  *at = text.find("\n" + title + "\nNumber of iterations in the last call", *at);
  check.Check(*at != std::string::npos, "no finder titled " + title);
  if (*at == std::string::npos) return {-1, NAN};
  Root r;
  r.total = static_cast<int>(check.NumberAfter(text, "Total number of iterations ", at));
  r.t = check.NumberAfter(text, "tSolution ", at);
  return r;
}

void CheckRoot(const std::string &text, const std::string &title, double expected,
               const std::string &what, size_t *at) {
  check.CheckClose({RootAfter(text, title, at).t}, {expected}, 1e-12, what);
}

void CheckF1(const std::string &text, size_t *at) {
  const double root = Bisection([](double t) { return t - std::exp(-t); }, 0, 10);
  std::vector<Root> roots;
  for (const char *title : {"z1", "z2", "z3", "z4"}) roots.push_back(RootAfter(text, title, at));
  roots.push_back(RootAfter(text, "\nResults", at));
  for (const Root &r : roots) check.CheckClose({r.t}, {root}, 1e-14, "root of t - exp(-t)");
  check.Check(roots[0].total == roots[1].total && roots[4].total == roots[1].total,
              "z1, z2 and the step-by-step finder differ in evaluations");
  check.Check(roots[2].total == roots[1].total - 2 && roots[3].total == roots[2].total,
              "z3 and z4 do not save the two end evaluations");
}

// y(t) of the kinetic system from (1, 0, 0).
Vector Kinetics(double t) {
  auto f = [](const Vector &y) {
    return Vector{10 * y[1] * y[2] - 0.4 * y[0], 0.4 * y[0] - 10 * y[1] * y[2] - 100 * y[1] * y[1],
                  100 * y[1] * y[1]};
  };
  return RungeKutta(f, {1, 0, 0}, t, static_cast<int>(std::lround(t * 5000)) + 1);
}

void CheckEvent(const std::string &text, size_t *at) {
  *at = text.find("\n\nFindRoot", *at);
  check.Check(*at != std::string::npos, "no FindRoot");
  if (*at == std::string::npos) return;
  const double t = Bisection([](double s) { return Kinetics(s)[0] - 0.7; }, 0.5, 2);
  const Root r = RootAfter(text, "Results", at);
  check.CheckClose({r.t}, {t}, 1e-5, "time of y1 = 0.7");
  const size_t title = text.find("\n y in ", *at);
  const size_t end = text.find('\n', title + 1);
  check.Check(title != std::string::npos && end != std::string::npos, "no y at the event");
  if (title == std::string::npos || end == std::string::npos) return;
  const Vector y = check.VectorAfter(text, text.substr(title + 1, end - title - 1), at);
  check.CheckClose(y, Kinetics(r.t), 1e-5, "y at the event");
  if (y.size() == 3) {
    check.CheckClose({y[0]}, {0.7}, 1e-12, "y1 at the event");
    check.CheckClose({y[0] + y[1] + y[2]}, {1}, 1e-9, "y1 + y2 + y3");
  }
}

}  // namespace

int main() {
  std::string text;
  if (!check.Read("QorFile.txt", &text)) return 1;
  size_t at = 0;
  CheckPrevisions(text, "\nNeville Previsions", Lagrange, &at);
  CheckPrevisions(text, "\nBulirschStoer Previsions", Rational, &at);
  CheckF1(text, &at);

  at = text.find("\n\n\n* Beattie-Bridgeman Example *", at);
  check.Check(at != std::string::npos, "no Beattie-Bridgeman Example");
  const double R = 0.08206, A0 = 5.0065, B0 = 0.10476, a = 0.07132, b = 0.07235, c = 660000,
               T = 273.15, P = 2.0;
  // P = R T / V + beta / V² + gamma / V³ + delta / V⁴ times V⁴.
  const double beta = R * T * B0 - A0 - R * c / (T * T);
  const double gamma = a * A0 - R * T * B0 * b - R * c * B0 / (T * T);
  const double delta = R * B0 * b * c / (T * T);
  CheckRoot(text, "Results",
            Bisection(
                [&](double V) {
                  return P * std::pow(V, 4) - R * T * std::pow(V, 3) - beta * V * V - gamma * V -
                         delta;
                },
                0.01, 1000),
            "Beattie-Bridgeman volume", &at);

  const double g1 = std::pow(10., 0.23112691585181774), g2 = std::pow(10., 0.029565489674997374);
  CheckRoot(text, "Results",
            Bisection(
                [&](double T) {
                  return std::pow(10., 8.19659 - 1781.719 / (T + 217.675)) * 0.7 * g2 +
                         std::pow(10., 6.95508 - 1345.087 / (T + 219.516)) * 0.3 * g1 - 760;
                },
                90, 120),
            "bubble point", &at);

  CheckEvent(text, &at);

  at = text.find("\n\nStationary Vessel", at);
  check.Check(at != std::string::npos, "no Stationary Vessel");
  // 5.36² = 98.1 / (9.81 / c² + 0.125 / (9.8596 D⁵)), solved for D⁵.
  const double cc = 0.16 / 0.02;
  const double D5 = 0.125 / 9.8596 / (98.1 / (5.36 * 5.36) - 9.81 / cc);
  CheckRoot(text, "Results", std::pow(D5, 0.2), "vessel diameter", &at);
  check.Check(text.find("Fatal") == std::string::npos, "a fatal error was written");
  check.Check(text.find("No solution") == std::string::npos, "the event was not bracketed");
  return check.Result();
}
