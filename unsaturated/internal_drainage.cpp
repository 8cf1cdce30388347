#include "unsaturated/internal_drainage.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/report_rules.hpp"
#include "soil/constants.hpp"
#include "soil/exact_memo.hpp"
#include "soil/quadrature.hpp"
#include "unsaturated/calculators.hpp"
#include "unsaturated/inverse_evaluation.hpp"
#include "unsaturated/single_truncation.hpp"

namespace quillo {
namespace {

const ProgramFormat kTitle(
    "(2X,//,2X,                                                   "
    "'Internal drainage of sandy soils, Gardner-Crank iteration')");
const ProgramFormat kNoDrain("('Soil does not drain over specified water table')");
const ProgramFormat kRow("(2X,F6.2,4X,I2,7X,F8.5,5X,F8.5)");
const ProgramFormat kDepth("(5X,/,2X,' Groundwater depth',F5.0,' cm')");
const ProgramFormat kStorage(
    "(/,2X,'Equilibrium soil water storage (cm): ',F8.3,          5X,        "
    "'drainable porosity: ',F8.5)");
const ProgramFormat kMaxTime("(2X,   'Max drainage time: ',I5,' days')");
const ProgramFormat kHeading("(5X,/,4X, 'Time   ITER       AV.WC      Q(t)/Qinfinite')");

const tables::TableSpec kDays{
    .what = "days",
    .title = "Internal drainage over time",
    .columns = {{"t", "d"}, {"iterations", "-"}, {"theta mean", "cm3/cm3"}, {"Q/Qinf", "-"}},
    .charts = {tables::LineChart{.what = "drained", .title = "Fraction of the drainable water drained",
                                 .series = {3}},
               tables::LineChart{.what = "water-content", .title = "Mean water content of the profile",
                                 .series = {2}}}};

}  // namespace

double crank1(const HydraulicFunctions& soil, double theta_i, double theta) {
  const double d = theta_i - theta;
  if (d > double(1e-6f)) return state_at_water_content(soil, theta).diff * std::pow(d, double(0.85f));
  return 0;
}

namespace {

constexpr std::int32_t kMaxIterations = 31;
constexpr double kMaxDepth = 1000000;  // cm

void write_entry(Dialogue& io) {
  write_entry_block(io, {kTitle, TitleOrder::report_first});
}

}  // namespace

// At least two intervals, so that a depth below 1 cm still integrates.
double equilibrium_storage(const HydraulicFunctions& soil, double depth) {
  const std::int64_t whole_cm = std::max<std::int32_t>(truncate_single(depth), 1);
  const auto intervals = static_cast<std::int32_t>(std::min<std::int64_t>(2 * whole_cm, 2147483646));
  return simpson(0, depth, intervals, [&](double h) { return soil.at_suction(h).theta; });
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

// Crank's integral over [mean, theta_i] as a day uses it, with the water
// content of the last evaluation of the soil once the integral is done.
struct CrankIntegral {
  double integral = 0;    // cm2/d
  double last_theta = 0;  // cm3/cm3
};

CrankIntegral crank_integral(const HydraulicFunctions& soil, double mean, double theta_i) {
  const double integral =
      simpson(mean, theta_i, 400, [&](double theta) { return crank1(soil, theta_i, theta); });
  return {integral, soil.last().theta};
}

// The integrals of one groundwater depth. The soil stands still while the
// depth's days run, every day starts from the same mean water content and
// the later days settle on the same few, so the same integral comes back
// day after day. The key is both bounds and the water content of the last
// evaluation before the integral: an integral whose abscissae all lie within
// 1e-6 of theta_i or above evaluates nothing and leaves that one in place.
// Eight slots (about 400 bytes) hold every integral that recurs over a
// depth's days; the memo ends with the depth, before the soil can change.
using CrankMemo = ExactMemo<3, CrankIntegral, 8>;

struct Profile {
  double depth;    // L, cm
  double storage;  // W_eq, cm
};

// One day: the mean water content and Crank's mean diffusivity found together.
DayEnd drain_day(Dialogue& io, const HydraulicFunctions& soil, const Profile& profile, double t,
                 CrankMemo& integrals, tables::Table& days) {
  const double L = profile.depth;
  const double theta_i = (1 - double(0.02f)) * soil.parameters().ths;
  const double drainable = theta_i * L - profile.storage;
  std::int32_t iterations = 0;

  double mean = soil.at_suction(L / 2).theta;
  if (mean + double(0.05f) >= theta_i) {
    io.report_and_show(kNoDrain);
    return DayEnd::no_drainage;
  }
  if (soil.parameters().bimodal == 1) {
    io.say({" Bimodal hydraulic functions not implemented "});
    return DayEnd::bimodal;
  }

  double drained = 0;
  double mean_new = mean;
  for (;;) {
    iterations = iterations + 1;
    const CrankIntegral crank = integrals.recall(exact_key(mean, theta_i, soil.last().theta),
                                                 [&] { return crank_integral(soil, mean, theta_i); });
    soil.last().theta = crank.last_theta;
    const double integral = crank.integral;
    const double diffusivity =
        double(1.85f) * integral / std::pow(theta_i - mean, double(1.85f));
    const double series = gardner_series(diffusivity, t, L);
    drained = (1 - series) * drainable;
    mean_new = theta_i - drained / L;
    if (series >= 1) {
      io.say({"This case cannot be executed "});
      return DayEnd::cannot_execute;
    }
    const double change = std::fabs(mean_new - mean);
    if (change < double(0.0005f) || std::isnan(change)) break;
    mean = mean_new;
    if (iterations >= kMaxIterations) break;
  }
  const FormatItem row[] = {t, iterations, mean_new, drained / drainable};
  io.show_and_report(kRow, row, days);
  return DayEnd::row;
}

enum class DepthLoopEnd { exit, restart };

DepthLoopEnd depth_loop(Dialogue& io, const HydraulicFunctions& soil) {
  for (;;) {
    double depth = 0;
    io.say({"  Groundwater depth (cm) (lessequal zero means exit) "});
    io.read("groundwater depth", depth);
    if (depth <= 0) return DepthLoopEnd::exit;
    // The storage integral takes two intervals per centimetre: beyond ten
    // kilometres it would run for minutes before the next line appears.
    if (depth > kMaxDepth) {
      io.say({" Groundwater depth above 1000000 cm not computed "});
      continue;
    }
    io.begin_pass("Internal drainage");
    io.input("groundwater depth", depth, "cm");
    io.report(kDepth, {depth});

    const Profile profile{depth, equilibrium_storage(soil, depth)};
    const FormatItem storage_line[] = {profile.storage, soil.parameters().ths - profile.storage / depth};
    io.show_and_report(kStorage, storage_line);
    io.result("equilibrium storage", storage_line[0].real, "cm");
    io.result("drainable porosity", storage_line[1].real, "cm3/cm3");

    double typed_days = 0;
    io.say({" MAXIMUM DRAINAGE TIME (days, integer!):   "});
    io.read("maximum drainage time", typed_days);
    const std::int32_t days = truncate_single(typed_days);
    io.report(kMaxTime, {days});
    io.input("maximum drainage time", days, "d");
    tables::Table rows = io.open_table(kDays);
    io.show_and_report(kHeading);

    // A 64-bit day counter: the last day may be the largest 32-bit value.
    CrankMemo integrals;
    for (std::int64_t day = 1; day <= days; ++day) {
      const DayEnd end = drain_day(io, soil, profile, double(day), integrals, rows);
      if (end == DayEnd::cannot_execute) return DepthLoopEnd::restart;
      if (end != DayEnd::row) break;
    }
  }
}

}  // namespace

void internal_drainage(Dialogue& io, const HydraulicFunctions& soil) {
  do {
    write_entry(io);
  } while (depth_loop(io, soil) == DepthLoopEnd::restart);
}

}  // namespace quillo
