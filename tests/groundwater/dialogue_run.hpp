// Runs one groundwater dialogue in the test process on scripted answers, and
// the cores on named inputs with a soil of the texture-class table.
#pragma once

#include <string>

#include "console/dialogue.hpp"
#include "core/named_inputs.hpp"
#include "soil/soil.hpp"

namespace quillo::testing {

struct DialogueRun {
  std::string console;
  std::string report;
  bool returned = false;  // the dialogue gave control back (its exit answer)
};

DialogueRun run_dialogue(void (*dialogue)(Dialogue&, const Soil&), const Soil& soil, const std::string& answers);

// Named inputs with the soil of a texture class.
core::NamedInputs with_texture_class(std::int32_t texture_class);

// The soil of a texture class, as the scenario runs build it.
Soil texture_soil(std::int32_t texture_class);

}  // namespace quillo::testing
