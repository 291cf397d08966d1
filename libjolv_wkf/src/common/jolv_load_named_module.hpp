// Loading a module that configuration names (bare module names only) and binding
// one of its exported functions.
#pragma once

// Any exported function; callers cast it to the signature of what they bind.
using JolvNamedFunction = void (*)(void);

// The module of the name (copied up to 100 characters, cut at its first ".", ".so"
// appended), or null when it cannot be loaded. A name holding "/", "\" or ".." is
// refused with an error line and no load. The location is accepted and not used.
// A loaded module stays loaded for the process.
void* LoadNamedModule(const char* name, const char* location);
// The module's export of that name, or null.
JolvNamedFunction JOLV_named_module_function(void* module, const char* name);
