// The soil's hydraulic functions as the calculators evaluate them, and the
// one value that every evaluation leaves for later calculators.
#pragma once

#include <optional>

#include "soil/soil.hpp"
#include "soil/vangen.hpp"

namespace quillo {

// The water content of the run's most recent evaluation of the soil (or the
// last one typed into the water-content table). The water-content table
// reads its answer into it, so an answer that supplies no value (a slash or
// an empty value) takes this water content again.
struct LastEvaluation {
  double theta = 0;  // cm3/cm3
};

// vangen's two entry points on one soil; each evaluation also leaves its
// water content in `last`. The soil is referred to, not copied: a calculator
// that switches layers or changes alpha for a while evaluates the soil as it
// stands at each call.
class HydraulicFunctions {
 public:
  HydraulicFunctions(const Soil& soil, LastEvaluation& last) : soil_(soil), last_(last) {}

  const Soil& parameters() const { return soil_; }
  LastEvaluation& last() const { return last_; }

  // The state at suction h (cm).
  HydraulicState at_suction(double h) const {
    const HydraulicState state = vangen_from_suction(soil_, h);
    last_.theta = state.theta;
    return state;
  }

  // The state at water content theta; empty for a bimodal soil, which has
  // no inverse (the last water content then stays as it was).
  std::optional<HydraulicState> at_water_content(double theta) const {
    const std::optional<HydraulicState> state = vangen_from_water_content(soil_, theta);
    if (state) last_.theta = state->theta;
    return state;
  }

  // The same with the inverse of the retention curve that led there.
  std::optional<InverseEvaluation> inverse_at_water_content(double theta) const {
    const std::optional<InverseEvaluation> evaluation = vangen_inverse(soil_, theta);
    if (evaluation) last_.theta = evaluation->state.theta;
    return evaluation;
  }

 private:
  const Soil& soil_;
  LastEvaluation& last_;
};

}  // namespace quillo
