// The soil parameter dialogues: manual van Genuchten/Mualem input and the
// texture-class table. Both end with the parameter echo in the report and,
// for a plain unimodal soil, the offer of a matching point.
#pragma once

namespace quillo {

struct Session;

void manual_parameters(Session& s);
void texture_class_parameters(Session& s);

}  // namespace quillo
