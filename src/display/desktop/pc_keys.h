// The PC keyboard's keys and their scan code set 1 bytes (pc_keyboard.h), as the desktop's
// windows name them.
#pragma once

#include "pc_keyboard.h"

namespace host::desktop {

using keyboard::extended_key;
using keyboard::max_scan_bytes;
using keyboard::pause_key;
using keyboard::PcKey;
using keyboard::plain_key;
using keyboard::print_screen_key;
using keyboard::send_key;
using keyboard::set1_bytes;

}  // namespace host::desktop
