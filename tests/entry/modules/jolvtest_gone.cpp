// A library that jolvtest_needs_gone links, built into a folder that no search path names.
extern "C" __attribute__((visibility("default"))) int jt_gone_function(void) { return 0; }
