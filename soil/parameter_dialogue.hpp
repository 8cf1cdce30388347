// The soil parameter dialogues: manual van Genuchten/Mualem input and the
// texture-class table. Both fill the soil, end with the parameter echo in the
// report and, for a plain unimodal soil, offer a matching point: an
// evaluation of the soil (kept in `last`) that moves its conductivity scale.
#pragma once

#include "console/dialogue.hpp"
#include "soil/hydraulic_functions.hpp"
#include "soil/soil.hpp"

namespace quillo {

void manual_parameters(Dialogue& io, Soil& soil, LastEvaluation& last);
void texture_class_parameters(Dialogue& io, Soil& soil, LastEvaluation& last);

}  // namespace quillo
