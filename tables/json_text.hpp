// JSON text of strings and numbers, for the front-ends' JSON output: the
// same bytes for the same values, numbers in their shortest round-trip text.
#pragma once

#include <string>
#include <string_view>

namespace quillo::tables {

// A JSON string literal with its quotes; control characters escaped.
void append_json_string(std::string& out, std::string_view text);

// The shortest text that reads back to the same double; null when the value
// is not finite (JSON has no NaN or infinity).
void append_json_number(std::string& out, double value);

}  // namespace quillo::tables
