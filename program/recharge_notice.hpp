// Groundwater recharge has a stand-alone program of its own; its menu entry
// only says so.
#pragma once

namespace quillo {

struct Session;

void recharge_notice(Session& s);

}  // namespace quillo
