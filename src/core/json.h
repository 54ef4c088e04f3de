#pragma once

#include <nlohmann/json.hpp>

namespace keldo {

// Ordered, so that mappings keep the order in which their keys were first met.
using Json = nlohmann::ordered_json;

// The program's file form: 2-space indent, everything outside ASCII as \u escapes.
inline std::string dump_json_file(const Json& value) {
    // Text that is not valid UTF-8 is written with U+FFFD rather than failing the whole file.
    return value.dump(2, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace keldo
