// The names both ends of the option commands use on the session bus: the running copies that
// offer the options and the command that calls them.
#pragma once

// Each running copy owns a name under ServicePrefix (one per bus connection), where it offers
// Method(option, value) of Interface at ObjectPath; the method returns once the window has
// applied the change, or fails with one of the two errors.
namespace OptionBus {
inline constexpr char ServicePrefix[] = "org.quillmoor.Quillmoor.Copy";
inline constexpr char ObjectPath[] = "/org/quillmoor/Quillmoor/Options";
inline constexpr char Interface[] = "org.quillmoor.Quillmoor.Options";
inline constexpr char Method[] = "Set";
// The value (or option) is not one the command accepts.
inline constexpr char InvalidValueError[] = "org.quillmoor.Quillmoor.Error.InvalidValue";
// The window cannot apply it here (the reason is the message).
inline constexpr char UnavailableError[] = "org.quillmoor.Quillmoor.Error.Unavailable";
} // namespace OptionBus
