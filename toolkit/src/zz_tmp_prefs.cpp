/*
 * Answers preference lookups with fixed results: any name yields "/" and status 0.
 */
#include "clone_list_text.hpp"
namespace jolv { namespace clone {
int initialize_preferences() { return 0; }
int first_preference_value(const char*, std::string* v) { v->assign("/"); return 0; }
}}
