// Steady vertical flow above a water table: Darcy's law dh/dz = 1 + q/K(h)
// for suction h (cm) at elevation z (cm above the table), flux q (cm/d)
// positive upward. The soil is the one in par, or with `layered` the profile
// that bound() switches into par as z grows.
#pragma once

#include <cstdint>
#include <vector>

namespace quillo {

struct Session;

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
// Uses global.h and global.k; with layered soil par holds the layer of the
// last elevation afterwards.
Profile integrate_profile(Session& s, double q, double lim, double first_dz, bool layered);

// Height above the water table at which the suction reaches -hp_top under the
// upward flux q, by the midpoint rule in h.
double height_of_head(Session& s, double q, double hp_top, bool layered);

}  // namespace quillo
