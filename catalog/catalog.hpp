// Every calculator that computes, by name, as the scenario runs, `quillo
// describe`, the web page and Python see them: the soil dialogues first,
// then the sub-menus in menu order. The recharge notice computes nothing and
// is not among them.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/calculator.hpp"

namespace quillo::catalog {

std::span<const core::Calculator* const> calculators();

// The calculator of a name, or nullptr.
const core::Calculator* find(std::string_view name);

// Adds a calculator after the catalog's own for the rest of the process:
// tests try the scenario checks and the batch on calculators of their own
// (with a table, a list input, cases). Not for use while other threads read
// the catalog.
void add_for_tests(const core::Calculator& calculator);

}  // namespace quillo::catalog
