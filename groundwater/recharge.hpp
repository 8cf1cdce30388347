// Groundwater recharge is typed in mm/year and used in m/day.
#pragma once

namespace quillo {

inline double recharge_m_per_day(double mm_per_year) { return mm_per_year / 365240; }
inline double recharge_mm_per_year(double m_per_day) { return m_per_day * 365240; }

}  // namespace quillo
