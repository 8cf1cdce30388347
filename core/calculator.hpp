// A calculator as every front-end other than the dialogue sees it: its
// schema, and a run from named inputs to the event stream. The run never
// reads or prints, never takes anything from an earlier run, and always
// ends its stream with end().
#pragma once

#include <optional>
#include <string>

#include "core/events.hpp"
#include "core/named_inputs.hpp"
#include "core/schema.hpp"

namespace quillo::core {

struct Calculator {
  const CalculatorSchema& (*schema)();
  void (*run)(const NamedInputs& inputs, Events& events);
  // What its dialogue reads for the same pass, after the sub-menu's answer
  // that starts it, up to the answer that leaves it: one read a line (see
  // AnswerLines). For inputs that the run does not refuse (where it refuses,
  // the dialogue asks again or leaves at that answer); nothing where the
  // dialogue cannot take the inputs in one pass. No function: no dialogue.
  std::optional<std::string> (*answers)(const NamedInputs& inputs) = nullptr;
};

}  // namespace quillo::core
