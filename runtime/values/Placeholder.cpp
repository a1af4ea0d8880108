// Keeps the runtime library non-empty until its first module lands.
namespace nbruntime { int placeholder() { return 0; } }
