#include "console/program.hpp"

#include "console/menu.hpp"
#include "console/report_rules.hpp"
#include "console/session.hpp"

namespace quillo {
namespace {

void start_up(Session& s, const RunOptions& options) {
  static const Format title("(/,5X,'QUILLO')");
  if (options.report_path) {
    s.io.open_report_path(*options.report_path);
  } else {
    s.io.say({" Name of output file: "});
    s.io.open_report(s.io.read_file_name());
  }
  s.io.report(title);
  s.io.report(separator_rule());
  // A report that cannot take the banner ends the run before anything else is shown.
  s.io.flush();
  s.io.say({"         "});
  s.io.say({"  -----------------------------------------------------"});
  s.io.say({" Quillo "});
  s.io.say({"  -----------------------------------------------------"});
}

}  // namespace

int run_program(std::istream& in, std::ostream& console, std::ostream& diagnostics,
                const RunOptions& options) {
  StreamLineSource answers(in);
  return run_program(answers, console, diagnostics, options);
}

int run_program(LineSource& answers, std::ostream& console, std::ostream& diagnostics,
                const RunOptions& options) {
  Dialogue dialogue(answers, console, diagnostics);
  Session session(dialogue);
  try {
    start_up(session, options);
    main_menu(session);
    dialogue.close_report();
    return 0;
  } catch (const RunEnd& end) {
    if (end.status == 0) {
      // The evaluator's refusal ends the run normally, but never with lost report lines.
      try {
        dialogue.close_report();
      } catch (const RunEnd& failed) {
        return failed.status;
      }
    }
    return end.status;
  }
}

}  // namespace quillo
