#include "unsaturated/internal_drainage.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "unsaturated/calculators.hpp"
#include "console/session.hpp"
#include "soil/constants.hpp"
#include "soil/quadrature.hpp"
#include "soil/vangen.hpp"
#include "console/report_rules.hpp"
#include "unsaturated/single_truncation.hpp"

namespace quillo {

void crank1(Session& s) {
  Global& g = s.global;
  g.given = 3;
  const double d = g.theta_i - g.x;
  if (d > double(1e-6f)) {
    vangen(s);  // task 7: the water content is read from x
    g.fx = g.diff * std::pow(d, double(0.85f));
  } else {
    g.fx = 0;
  }
}

namespace {

constexpr std::int32_t kDrainTask = 7;
constexpr std::int32_t kMaxIterations = 31;
constexpr double kMaxDepth = 1000000;  // cm

void write_entry(Session& s) {
  static const Format kTitle(
      "(2X,//,2X,                                                   "
      "'Internal drainage of sandy soils, Gardner-Crank iteration')");
  s.global.task = kDrainTask;
  s.io.report(separator_rule());
  s.io.report(kTitle);
  s.io.show(kTitle);
  s.io.report(asterisk_rule());
}

}  // namespace

// At least two intervals, so that a depth below 1 cm still integrates.
double equilibrium_storage(Session& s, double depth) {
  const std::int64_t whole_cm = std::max<std::int32_t>(truncate_single(depth), 1);
  const auto intervals = static_cast<std::int32_t>(std::min<std::int64_t>(2 * whole_cm, 2147483646));
  double storage = 0;
  s.global.given = 2;
  s.global.task = 0;  // the evaluator becomes the integrand theta(x)
  simpson(s, 0, depth, intervals, storage, vangen);
  s.global.task = kDrainTask;
  return storage;
}

namespace {

// Gardner's series for a profile of constant diffusivity, first four terms.
double gardner_series(double diffusivity, double t, double depth) {
  double sum = 0;
  for (int j = 0; j <= 3; ++j) {
    const double odd = 2 * j + 1;
    sum = sum + 8 / (pi * pi * (odd * odd)) *
                    std::exp(-(odd * odd) * (pi * pi) * diffusivity * t / (4 * (depth * depth)));
  }
  return sum;
}

enum class DayEnd { row, no_drainage, bimodal, cannot_execute };

struct Profile {
  double depth;    // L, cm
  double storage;  // W_eq, cm
};

// One day: the mean water content and Crank's mean diffusivity found together.
DayEnd drain_day(Session& s, const Profile& profile, double t) {
  static const Format kNoDrain("('Soil does not drain over specified water table')");
  static const Format kRow("(2X,F6.2,4X,I2,7X,F8.5,5X,F8.5)");
  Global& g = s.global;
  const double L = profile.depth;
  const double theta_i = (1 - double(0.02f)) * s.par.ths;
  g.theta_i = theta_i;
  const double drainable = theta_i * L - profile.storage;
  std::int32_t iterations = 0;

  g.h = L / 2;
  g.given = 2;
  vangen(s);
  double mean = g.theta;
  if (mean + double(0.05f) >= theta_i) {
    s.io.report(kNoDrain);
    s.io.show(kNoDrain);
    return DayEnd::no_drainage;
  }
  if (g.bimodal == 1) {
    s.io.say({" Bimodal hydraulic functions not implemented "});
    return DayEnd::bimodal;
  }

  double drained = 0;
  double mean_new = mean;
  for (;;) {
    iterations = iterations + 1;
    double integral = 0;
    simpson(s, mean, theta_i, 400, integral, crank1);
    const double diffusivity =
        double(1.85f) * integral / std::pow(theta_i - mean, double(1.85f));
    const double series = gardner_series(diffusivity, t, L);
    drained = (1 - series) * drainable;
    mean_new = theta_i - drained / L;
    if (series >= 1) {
      s.io.say({"This case cannot be executed "});
      return DayEnd::cannot_execute;
    }
    const double change = std::fabs(mean_new - mean);
    if (change < double(0.0005f) || std::isnan(change)) break;
    mean = mean_new;
    if (iterations >= kMaxIterations) break;
  }
  const FormatItem row[] = {t, iterations, mean_new, drained / drainable};
  s.io.show(kRow, row);
  s.io.report(kRow, row);
  return DayEnd::row;
}

enum class DepthLoopEnd { exit, restart };

DepthLoopEnd depth_loop(Session& s) {
  static const Format kDepth("(5X,/,2X,' Groundwater depth',F5.0,' cm')");
  static const Format kStorage(
      "(/,2X,'Equilibrium soil water storage (cm): ',F8.3,          5X,        "
      "'drainable porosity: ',F8.5)");
  static const Format kMaxTime("(2X,   'Max drainage time: ',I5,' days')");
  static const Format kHeading("(5X,/,4X, 'Time   ITER       AV.WC      Q(t)/Qinfinite')");
  for (;;) {
    double depth = 0;
    s.io.say({"  Groundwater depth (cm) (lessequal zero means exit) "});
    s.io.read("groundwater depth", depth);
    if (depth <= 0) return DepthLoopEnd::exit;
    // The storage integral takes two intervals per centimetre: beyond ten
    // kilometres it would run for minutes before the next line appears.
    if (depth > kMaxDepth) {
      s.io.say({" Groundwater depth above 1000000 cm not computed "});
      continue;
    }
    s.io.report(kDepth, {depth});

    const Profile profile{depth, equilibrium_storage(s, depth)};
    const FormatItem storage_line[] = {profile.storage, s.par.ths - profile.storage / depth};
    s.io.show(kStorage, storage_line);
    s.io.report(kStorage, storage_line);

    double typed_days = 0;
    s.io.say({" MAXIMUM DRAINAGE TIME (days, integer!):   "});
    s.io.read("maximum drainage time", typed_days);
    const std::int32_t days = truncate_single(typed_days);
    s.io.report(kMaxTime, {days});
    s.io.show(kHeading);
    s.io.report(kHeading);

    // A 64-bit day counter: the last day may be the largest 32-bit value.
    for (std::int64_t day = 1; day <= days; ++day) {
      const DayEnd end = drain_day(s, profile, double(day));
      if (end == DayEnd::cannot_execute) return DepthLoopEnd::restart;
      if (end != DayEnd::row) break;
    }
  }
}

}  // namespace

void internal_drainage(Session& s) {
  do {
    write_entry(s);
  } while (depth_loop(s) == DepthLoopEnd::restart);
}

}  // namespace quillo
