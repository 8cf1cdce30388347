#include "unsaturated/unit_gradient.hpp"

#include <cmath>
#include <cstdint>

#include "console/report_rules.hpp"
#include "soil/quadrature.hpp"
#include "unsaturated/calculators.hpp"
#include "unsaturated/inverse_evaluation.hpp"

namespace quillo {
namespace {

const ProgramFormat kRow("(2X,F4.0,9X, E12.6)");
const ProgramFormat kTitle("(2X,//,2X,'Unit gradient drainage ')");
const ProgramFormat kLength("(5X,/,2X,' Length of soil column: ',F6.1)");
const ProgramFormat kHeading("(5X,/,2X,'Time (days)  W (cm) ')");

const tables::TableSpec kStorage{.what = "storage",
                                 .title = "Water storage of the column over time",
                                 .columns = {{"t", "d"}, {"W", "cm"}},
                                 .charts = {tables::LineChart{.series = {1}}}};

// K at effective saturation se through the inverse of the retention curve.
HydraulicState evaluate_at_saturation(const HydraulicFunctions& soil, double se) {
  const Soil& p = soil.parameters();
  return state_at_water_content(soil, p.thr + (p.ths - p.thr) * se);
}

double clamp_saturation(double se) {
  if (!(se <= 1)) se = 1;  // NaN counts as saturated
  if (se <= 0) se = 0;
  return se;
}

// The slope of K at a clamped saturation, from an evaluation there (and,
// near saturation under the modification, one more below it).
SlopeAtSaturation slope_at(const HydraulicFunctions& soil, double se) {
  const Soil& p = soil.parameters();
  const InverseEvaluation at_se = inverse_at_water_content(soil, p.thr + se * (p.ths - p.thr));
  SlopeAtSaturation out;
  out.h = at_se.state.h;
  double dk_dse = 0;
  if (p.schaap == 2 && at_se.state.h < double(40.0f)) {
    // The blended conductivity near saturation has no closed-form slope:
    // a backward difference over half a percent of Se.
    const double k_at_se = at_se.state.k;
    const HydraulicState below = evaluate_at_saturation(soil, double(0.995f) * se);
    dk_dse = (k_at_se - below.k) / ((1 - double(0.995f)) * se);
  } else {
    // The inverse has raised its own saturation, recomputed from the water
    // content, to 1/m; where that saturation is se bit for bit, so is the power.
    const double se_inv_m =
        same_bits(at_se.inverse.se, se) ? at_se.inverse.se_inv_m : std::pow(se, p.inv_m);
    dk_dse = mualem_slope(p, se, se_inv_m);
  }
  out.dk_dse = dk_dse;
  out.dk_dtheta = dk_dse / (p.ths - p.thr);
  out.last_theta = soil.last().theta;
  return out;
}

Zero2 residual_at(const SlopeAtSaturation& slope, double se, double target) {
  Zero2 out;
  out.se = se;
  out.h = slope.h;
  out.dk_dse = slope.dk_dse;
  out.dk_dtheta = slope.dk_dtheta;
  out.residual = out.dk_dtheta - target;
  return out;
}

}  // namespace

Zero2 zero2(const HydraulicFunctions& soil, double target, double se) {
  se = clamp_saturation(se);
  return residual_at(slope_at(soil, se), se, target);
}

Zero2 zero2(const HydraulicFunctions& soil, double target, double se, SlopeMemo& slopes) {
  se = clamp_saturation(se);
  const SlopeAtSaturation slope = slopes.recall(exact_key(se), [&] { return slope_at(soil, se); });
  soil.last().theta = slope.last_theta;
  return residual_at(slope, se, target);
}

NewtonRoot newton(const HydraulicFunctions& soil, double depth, double time, double se_start) {
  SlopeMemo slopes;
  return newton(soil, depth, time, se_start, slopes);
}

NewtonRoot newton(const HydraulicFunctions& soil, double depth, double time, double se_start,
                  SlopeMemo& slopes) {
  const double target = depth / time;
  // The start is where the search of the depth before ended: its slope is
  // in the memo. The points that follow are new to the table.
  const Zero2 z0 = zero2(soil, target, se_start, slopes);
  double s0 = z0.se;
  double f0 = z0.residual;
  const Zero2 z1 = zero2(soil, target, double(1.01f) * s0);
  Zero2 last = z1;
  const double f1 = z1.residual;
  // The first slope keeps the nominal step even when s1 was clamped to 1.
  double slope = (f1 - f0) / (double(0.01f) * s0);
  double s_new = s0;
  NewtonEnd end = NewtonEnd::converged;
  std::int32_t counter = 1;
  for (;;) {
    const double a = f0 / slope;
    s_new = s0 - a / 5;
    counter = counter + 1;
    if (counter > 500) {
      end = NewtonEnd::no_convergence;
      break;
    }
    // Smaller steps away from the middle of the curve.
    if (s_new > double(0.9f) || s_new < double(0.1f)) s_new = s0 - a / 20;
    if (s_new > 1 || s_new < 0) {
      end = NewtonEnd::failed;
      break;
    }
    const Zero2 z = zero2(soil, target, s_new);
    last = z;
    s_new = z.se;
    const double f_new = z.residual;
    if (std::fabs(s_new - s0) < 1e-5 || std::fabs(a) < 2e-6) break;
    slope = (f_new - f0) / (s_new - s0);
    f0 = f_new;
    s0 = s_new;
  }
  // The saturation evaluated last is where the next depth's search starts
  // (the root, unless the search gave up).
  slopes.remember(exact_key(last.se), {last.h, last.dk_dse, last.dk_dtheta, soil.last().theta});
  const Soil& p = soil.parameters();
  return {p.thr + (p.ths - p.thr) * s_new, s_new, end};
}

namespace {

// Rows for days first..last; stops at the first day the theory does not cover.
void storage_table(Dialogue& io, const HydraulicFunctions& soil, DryingTime& time, double length,
                   std::int32_t first, std::int32_t last, tables::Table& rows) {
  SlopeMemo slopes;
  // A 64-bit day counter: the last day may be the largest 32-bit value.
  for (std::int64_t day = first; day <= last; ++day) {
    const double t = double(day);
    time.days = t;
    // The fastest front (Se near 1) bounds the depth reached and the day needed.
    const double dk_dse = zero2(soil, 0, double(0.999f)).dk_dse;
    const double z_max = dk_dse * t;
    const double t_min = length / dk_dse;
    if (length > z_max || t < t_min) {
      io.say({" max. soil column length, min. t  ", z_max, t_min});
      io.result("greatest column length at the day", z_max, "cm");
      io.result("earliest day for the column", t_min, "d");
      return;
    }
    // Each depth's search starts from the saturation found at the depth before.
    double se = double(0.95f);
    const double storage = simpson(double(0.1f), length + double(0.05f), 100, [&](double z) {
      const NewtonRoot root = newton(soil, z, t, se, slopes);
      if (root.end == NewtonEnd::no_convergence) io.say({" subroutine NEWTON no convergence "});
      if (root.end == NewtonEnd::failed) io.say({" NEWTON failed "});
      se = root.se;
      return root.theta;
    });
    io.show_and_report(kRow, {t, storage}, rows);
  }
}

}  // namespace

void unit_gradient_drainage(Dialogue& io, const HydraulicFunctions& soil, DryingTime& time) {
  if (soil.parameters().bimodal == 1) {
    io.say({" Bimodal soil hydraulic function not implemented "});
    return;
  }
  write_entry_block(io, {kTitle, TitleOrder::console_last});
  for (;;) {
    double length = 0;
    io.say({" Length of soil column (cm), less than zero means exit"});
    io.read("length of soil column", length);
    if (length <= 0) return;
    io.begin_pass("Unit-gradient drainage");
    io.input("column length", length, "cm");
    io.report(kLength, {length});
    std::int32_t first = 0;
    std::int32_t last = 0;
    io.say({"  first and last day of drainage time (integer), "});
    io.read("first and last day", first, last);
    io.input("first day", first, "d");
    io.input("last day", last, "d");
    tables::Table rows = io.open_table(kStorage);
    io.show_and_report(kHeading);
    storage_table(io, soil, time, length, first, last, rows);
  }
}

}  // namespace quillo
