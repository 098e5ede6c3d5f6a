// The toast's three icons as Base64 text of 30 x 30 PNG files (drawn by tools/toast-icons.py).
#pragma once

namespace ToastIcons {
extern const char Success[];
extern const char Info[];
extern const char Error[];
} // namespace ToastIcons
