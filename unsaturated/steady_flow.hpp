// Steady vertical flow above a water table: Darcy's law dh/dz = 1 + q/K(h)
// for suction h (cm) at elevation z (cm above the table), flux q (cm/d)
// positive upward. The soil is the one given, or with a layered profile the
// layer that bound() switches into it as z grows.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "soil/hydraulic_functions.hpp"
#include "unsaturated/layered.hpp"

namespace quillo {

// A profile that neither reaches its limit nor converges (a hydrostatic
// column with an unreachable limit, a soil without conductivity) is finished
// after this many steps, as if it had converged.
inline constexpr std::int32_t kMaxProfileSteps = 1'000'000;

enum class ProfileEnd { limit, converged, step_limit };

struct ProfileRow {
  double z;   // cm above the water table
  double hp;  // pressure head, cm
};

struct Profile {
  std::vector<ProfileRow> rows;  // the rows due for the report, in order
  ProfileEnd end = ProfileEnd::converged;
  double z = 0;  // where the integration stopped
  double h = 0;  // suction there
};

// Pressure head profile for flux q from the water table upward, by the
// midpoint rule in z with a first step of first_dz. lim is the smallest
// desirable pressure head for q >= 0 and the greatest elevation for q < 0.
// With `layers` (nullptr: homogeneous soil) the soil holds the layer of the
// last elevation afterwards.
Profile integrate_profile(Soil& soil, LastEvaluation& last, const Layered* layers, double q, double lim,
                          double first_dz);

struct HeadHeight {
  double z = 0;  // cm above the water table
  double h = 0;  // the suction reached there, at least -hp_top
};

// Height above the water table at which the suction reaches -hp_top under the
// upward flux q, by the midpoint rule in h.
HeadHeight height_of_head(Soil& soil, LastEvaluation& last, const Layered* layers, double q, double hp_top);

// The same for several upward fluxes in a homogeneous soil. Its suction
// steps do not depend on the flux, so one march evaluates K once per step
// for all of them; each height is height_of_head's, bit for bit, and the
// water content left in `last` is that of height_of_head's last evaluation.
std::vector<HeadHeight> heights_of_head(const Soil& soil, LastEvaluation& last, std::span<const double> fluxes,
                                        double hp_top);

}  // namespace quillo
