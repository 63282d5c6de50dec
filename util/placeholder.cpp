// Keeps the library non-empty while it grows; remove once it has real sources.
namespace { [[maybe_unused]] int placeholder_unit; }
