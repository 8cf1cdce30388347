/*
 * Feeds scripted answers to a dialogue through a string stream, catches its console text in
 * another, and reads its report back from a temporary file that is then removed.
 */
#include "tests/groundwater/dialogue_run.hpp"

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "soil/soil_factory.hpp"
#include "tests/support/transcript.hpp"

namespace quillo::testing {

DialogueRun run_dialogue(void (*dialogue)(Dialogue&, const Soil&), const Soil& soil, const std::string& answers) {
  std::string path = (std::filesystem::temp_directory_path() / "quillo-groundwater-XXXXXX").string();
  // mkstemp creates the file under a name of its own, so tests running side by side do not share a
  // report.
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  std::istringstream in(answers);
  std::ostringstream console;
  std::ostringstream diagnostics;
  DialogueRun run;
  {
    Dialogue io(in, console, diagnostics);
    io.open_report(path);
    try {
      dialogue(io, soil);
      // Reached only when the dialogue gives control back; a RunEnd leaves the flag false, and the
      // output so far is still collected.
      run.returned = true;
    } catch (const RunEnd&) {
    }
    io.flush();
  }
  run.console = console.str();
  run.report = read_file(path);
  std::filesystem::remove(path);
  return run;
}

core::NamedInputs with_texture_class(std::int32_t texture_class) {
  core::NamedInputs inputs;
  inputs.set("soil.texture_class", static_cast<double>(texture_class));
  return inputs;
}

Soil texture_soil(std::int32_t texture_class) {
  SoilParameters p;
  p.texture_class = texture_class;
  return make_soil(p);
}

}  // namespace quillo::testing
