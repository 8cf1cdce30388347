// Distribution functions the fit's confidence intervals need.
#pragma once

namespace quillo::fitting {

// The regularized incomplete beta function I_x(a, b) for a, b > 0 and x in
// [0, 1] (continued fraction, accurate to about 1e-14).
double incomplete_beta(double a, double b, double x);

// The two-sided 95 % quantile of Student's t distribution with `dof` degrees
// of freedom (t such that P(|T| <= t) = 0.95); dof >= 1.
double t_quantile_975(double dof);

}  // namespace quillo::fitting
