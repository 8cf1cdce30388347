#include "solute/plume.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "aquifer/girinski.hpp"
#include "console/report_rules.hpp"
#include "soil/constants.hpp"
#include "solute/calculators.hpp"

namespace quillo {
namespace {

const ProgramFormat kTitle(
    "(//,2X,' 2D non steady-state solute transport in 1D ',      "
    "'horizontal groundwater flow (Csanady equation) ',/,              "
    "2X,'Pulse input at t=0,x=0, y=0 into entire aquifer,',/,          "
    "2X,'Assumption: Groundwater flow parallel to x-axis')");
const ProgramFormat kBlock(
    "(5X,/,2X,' Thickness of aquifer, m:',T50,F12.1,/,           "
    "2X,' Hydraulic head at x=0, m:           ',T50,F12.1,/,           "
    "2X,' Distance left to right boundary:',    T50,F12.1,/,           "
    "2X,' Hydraulic head at x=R: ',             T50,F12.1,/,           "
    "2X,' Specific flow, m*m/day              ',T50,E12.4,/,           "
    "2X,' Drainable porosity:                 ',T50,F12.4,/,           "
    "2X,' Pore water velocity, m/day:         ',T50,E12.4,/,           "
    "2X,' Mass of solute added to aquifer, kg:',T50,F12.3,/,           "
    "2X,' Dispersivity in flow direction, m  :',T50,F12.3,/,           "
    "2X,' Retardation coefficient:            ',T50,F12.3,/,           "
    "2X,' Decay coefficient beta,1/days:      ',T50,E12.4,/,           "
    "2X,' Time since injection, days:         ',T50,F12.3,//,          "
    "1X,'Concentration unit: kg/m3 ',/,                                "
    "1X,'Distance      Lateral distance (m) from injection well',      "
    "' perpendicular to groundwater flow direction',/, 6X,8F12.1)");
const ProgramFormat kRow("(F6.2,8(1X,E11.4))");
const ProgramFormat kPoint("(2X,'time= ',E10.4,'  x= ',F7.2,'  y= ',F7.3,'  conc= ',     E12.6)");
const ProgramFormat kPiston("(2X,'Piston flow distance, m: ',E13.5)");

}  // namespace

double saturated_thickness(double d, double h0) { return d <= h0 ? d : h0; }

double pore_velocity(double q, double b, double porosity) { return q / b / porosity; }

double piston_distance(const Plume& p, double t) { return p.velocity * t / p.retardation; }

double peak_factor(const Plume& p, double t) {
  return p.mass /
         (std::sqrt(p.alpha_l * p.alpha_t) * (4 * pi * p.porosity * p.thickness * p.velocity * t));
}

double plume_concentration(const Plume& p, double x, double y, double t) {
  const double xp = piston_distance(p, t);
  const double along = x - xp;
  return std::exp(-(along * along) / (4 * p.alpha_l * xp) - y * y / (4 * p.alpha_t * xp)) *
         peak_factor(p, t) * std::exp(-(p.decay * t));
}

double plume_row_distance(int j, double xp) { return (j - 1) * (5 * xp) / 50; }

namespace {

constexpr int kRows = 30;
constexpr int kLateral = 8;

void header(Dialogue& io) {
  write_entry_block(io, {kTitle, TitleOrder::console_first});
}

// What the aquifer dialogue typed and derived, for the report block.
struct Aquifer {
  double d = 0;
  double h0 = 0;
  double distance = 0;
  double hr = 0;
  double specific_flow = 0;
};

// The lateral distances of the table are 0 to 7 m, whatever the plume size.
double lateral_distance(int k) { return k - 1; }

// The report's grid: a row per distance along the flow, a column per lateral distance.
const tables::TableSpec& grid_table() {
  static const tables::TableSpec spec = [] {
    tables::TableSpec s{.what = "grid", .title = "Concentration of the plume", .columns = {{"x", "m"}}};
    tables::ColourMap map{.y = {"y", "m"}, .value = {"c", "kg/m3"}};
    for (int k = 1; k <= kLateral; ++k) {
      s.columns.push_back({"c at y=" + std::to_string(k - 1) + " m", "kg/m3"});
      map.y_values.push_back(lateral_distance(k));
    }
    s.charts.push_back(map);
    return s;
  }();
  return spec;
}

const tables::TableSpec kPoints{.what = "points",
                                .title = "Concentration at the typed times and places",
                                .columns = {{"t", "d"}, {"x", "m"}, {"y", "m"}, {"c", "kg/m3"}},
                                .charts = {tables::LineChart{.series = {3}, .joined = false}}};

void report_table(Dialogue& io, const Aquifer& a, const Plume& p, double t) {
  std::vector<FormatItem> items = {a.d,        a.h0,   a.distance, a.hr,          a.specific_flow, p.porosity,
                                   p.velocity, p.mass, p.alpha_l,  p.retardation, p.decay,         t};
  for (int k = 1; k <= kLateral; ++k) items.push_back(lateral_distance(k));
  io.report(kBlock, items);
  const double xp = piston_distance(p, t);
  tables::Table grid = io.open_table(grid_table());
  for (int j = 1; j <= kRows; ++j) {
    const double x = plume_row_distance(j, xp);
    std::vector<FormatItem> values = {x};
    for (int k = 1; k <= kLateral; ++k) values.push_back(plume_concentration(p, x, lateral_distance(k), t));
    io.report(kRow, values, grid);
  }
  io.close_table(grid);
}

// Single points at any time and place until a negative time; everything but
// the time stays as the dialogue set it.
void point_queries(Dialogue& io, const Plume& p, double t) {
  double x = 0;
  double y = 0;
  tables::Table points;
  for (;;) {
    io.say({" Different locations and times: "});
    io.say({" Type desired time(days), time<0 means exit"});
    io.read("time", t);
    if (t < 0) return;
    io.say({" type x,y (meter) for location "});
    io.read("location x,y", x, y);
    const double conc = plume_concentration(p, x, y, t);
    io.say({" time, x, y, conc ", t, x, y, conc});
    io.open_table_once(points, kPoints);
    io.report(kPoint, {t, x, y, conc}, points);
  }
}

}  // namespace

void solute_plume(Dialogue& io, const Soil& soil) {
  header(io);
  Aquifer a;
  Plume p;
  io.say({" Thickness of aquifer, m (negative means exit): "});
  io.read("thickness of aquifer", a.d);
  if (a.d < 0) return;
  io.begin_pass("Solute plume");
  const double k = soil.conds / 100;
  io.say({" No groundwater recharge considered "});
  io.say({" Hydraulic conductivity ", k, " m/d"});
  io.say({" Hydraulic head at position x=0, meter "});
  io.read("head at x=0", a.h0);
  const double phi0 = girinski_potential(a.h0, a.d);
  io.say({" Girinski left boundary is ", phi0, " m*m"});
  io.say({" Distance R between left and right boundary, m "});
  io.read("distance between boundaries", a.distance);
  io.say({" Hydraulic  head at x=R (m):"});
  io.read("head at x=R", a.hr);
  const double phir = girinski_potential(a.hr, a.d);
  io.say({" Girinski right boundary is ", phir, " m*m"});
  a.specific_flow = (phi0 - phir) * k / a.distance;
  io.say({" Specific flow ", a.specific_flow, " m*m/d"});
  io.say({" Drainable porosity: "});
  io.read("drainable porosity", p.porosity);
  p.thickness = saturated_thickness(a.d, a.h0);
  p.velocity = pore_velocity(a.specific_flow, p.thickness, p.porosity);
  io.say({" Pore water velocity v, m/day: ", p.velocity});
  io.say({" Mass of solute injected, kg"});
  io.read("mass of solute", p.mass);
  io.say({"  Dispersivity in flow direction, m "});
  io.read("dispersivity", p.alpha_l);
  p.alpha_t = double(0.1f) * p.alpha_l;
  io.say({" coefficient of retardation: "});
  io.read("coefficient of retardation", p.retardation);
  io.say({" beta of dexp(-beta*time) to account for decay,1/days"});
  io.read("decay coefficient", p.decay);
  double t = 0;
  io.say({" time since injection, days. "});
  io.read("time since injection", t);
  const double xp = piston_distance(p, t);
  io.input("aquifer thickness", a.d, "m");
  io.input("head at x=0", a.h0, "m");
  io.input("distance R", a.distance, "m");
  io.input("head at x=R", a.hr, "m");
  io.input("drainable porosity", p.porosity, "-");
  io.input("solute mass", p.mass, "kg");
  io.input("dispersivity along the flow", p.alpha_l, "m");
  io.input("retardation", p.retardation, "-");
  io.input("decay coefficient", p.decay, "1/d");
  io.input("time since injection", t, "d");
  io.result("conductivity", k, "m/d");
  io.result("potential at x=0", phi0, "m2");
  io.result("potential at x=R", phir, "m2");
  io.result("specific flow", a.specific_flow, "m2/d");
  io.result("pore-water velocity", p.velocity, "m/d");
  io.result("piston-flow distance", xp, "m");
  io.say({" Piston flow distance is ", xp, " m"});
  io.report(kPiston, {xp});
  io.say({"  For results please see output file "});
  report_table(io, a, p, t);
  io.show(separator_rule());
  point_queries(io, p, t);
}

}  // namespace quillo
