// The soil parameter dialogues: manual van Genuchten/Mualem input and the
// texture-class table. Both end with the parameter echo in the report and,
// for a plain unimodal soil, the offer of a matching point.
#pragma once

namespace quillo {

struct Par;
struct Session;

void manual_parameters(Session& s);
void texture_class_parameters(Session& s);

// m, 1/m, 1/n and alpha^n from alpha and n; whoever changes alpha or n calls
// this before the next evaluation.
void derive_van_genuchten(Par& p);

}  // namespace quillo
