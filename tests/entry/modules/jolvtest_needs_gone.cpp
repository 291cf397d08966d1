// Test module that cannot be loaded: the library it needs (jolvtest_gone) is not where the loader looks.
extern "C" int jt_gone_function(void);

extern "C" __attribute__((visibility("default"))) int jt_needs_gone_function(void) { return jt_gone_function(); }
