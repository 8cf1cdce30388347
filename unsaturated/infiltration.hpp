// Ponded (1D) and tension-disc (3D) infiltration: sorptivity from the matrix
// flux potential, the shape parameters hstr and gamma, and cumulative
// infiltration by the Haverkamp and Philip formulas.
#pragma once

namespace quillo {

struct Session;

// Integrand over suction x (cm): K (2 (K - k_i) / ((Ks - k_i) Se) - 1) with
// the soil evaluated at that suction. Reads global.k_i and par.conds.
void fuente(Session& s);

// Cumulative infiltration at time t (days) by Haverkamp's explicit form
// (i_h) and by Philip's two-term series (i_p). Reads global.gma and
// global.k_i. When 1 + tau/gamma is not positive it writes the two error
// lines and leaves i_h and i_p as they were.
void randel(Session& s, double& sorptivity_h2, double& delta_k2, double& k_surface, double& t,
            double& sorptivity, double& i_h, double& i_p);

}  // namespace quillo
