// Switching the soil of the three-layer profile into the parameter record as
// the steady-flow integration climbs.
#pragma once

namespace quillo {

struct Session;

// Copies the layer that contains elevation z (cm above the water table) into
// par and recomputes the derived fields. A z on a layer boundary belongs to the
// lower layer; above the top of the profile (or for a z that is not a number)
// the layer fields of par stay as they are.
void bound(Session& s, double z);

}  // namespace quillo
