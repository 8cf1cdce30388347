// Runs one solute calculator on a session with given soil parameters and
// scripted answers, and collects what it wrote.
#pragma once

#include <string>

#include "console/dialogue.hpp"

#include "soil/hydraulic_functions.hpp"
#include "soil/soil.hpp"
#include "solute/soil_column.hpp"

namespace quillo::testing {

struct CalculatorRun {
  std::string console;
  std::string report;
  bool returned = false;  // the calculator gave control back (its exit answer)
  int status = -1;        // the run's status when it ended inside the calculator
  LastEvaluation last{};  // the water content of the calculator's last evaluation
};

CalculatorRun run_calculator(void (*calculator)(Dialogue&, const Soil&), const Soil& soil,
                             const std::string& answers);
CalculatorRun run_calculator(void (*calculator)(Dialogue&, const HydraulicFunctions&), const Soil& soil,
                             const std::string& answers);

// Soil parameters with the given saturated water content and conductivity
// (a unimodal van Genuchten soil).
Soil soil(double ths, double conds);

// A column given by what the concentration formulas use.
SoilColumn column(double retardation, double length, double velocity, double deff, double theta_m = 0);

// Lines of `text` that begin with `prefix`. A list-directed console line
// starts with one blank before its first text, so " Text" shows as "  Text".
int count_lines_starting(const std::string& text, const std::string& prefix);

}  // namespace quillo::testing
