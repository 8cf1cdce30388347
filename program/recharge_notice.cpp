#include "program/recharge_notice.hpp"

#include "console/session.hpp"

namespace quillo {

void recharge_notice(Session& s) {
  s.io.say({"    "});
  s.io.say({" ***************************************************"});
  s.io.say({" The prediction of average long-term actual         "});
  s.io.say({" evapotranspiration and groundwater recharge was    "});
  s.io.say({" excluded from this program and a stand-alone code  "});
  s.io.say({" was generated, see first item on this website      "});
  s.io.say({" ***************************************************"});
  s.io.say({"  "});
}

}  // namespace quillo
