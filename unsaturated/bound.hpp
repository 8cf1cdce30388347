// Switching the soil of the three-layer profile into a soil record as the
// steady-flow integration climbs (its own copy of the soil, never the run's).
#pragma once

#include "soil/soil.hpp"
#include "unsaturated/layered.hpp"

namespace quillo {

// bound: copies the layer that contains elevation z (cm above the water
// table) into the soil and recomputes the derived fields. A z on a layer
// boundary belongs to the lower layer; above the top of the profile (or for
// a z that is not a number) the layer fields stay as they are.
void bound(Soil& soil, const Layered& profile, double z);

}  // namespace quillo
