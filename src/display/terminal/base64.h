// Base64, as kitty's graphics protocol carries its payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host::terminal {

void append_base64(std::string& out, const uint8_t* bytes, size_t size);

}  // namespace host::terminal
