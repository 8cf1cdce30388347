// The soil parameter dialogues: manual van Genuchten/Mualem input and the
// texture-class table. Their entries are declared in console/calculators.hpp.
#pragma once

namespace quillo {

struct Par;

// m, 1/m, 1/n and alpha^n from alpha and n; whoever changes alpha or n calls
// this before the next evaluation.
void derive_van_genuchten(Par& p);

}  // namespace quillo
