// A module beside the suite with a custom keyword function, bound by name by the
// mail tests: it hands back "custom: " and the line.
#include <velmora/base.h>
#include <velmora/hpa.h>

#include <cstring>

#include "jolv_mail.hpp"

extern "C" __attribute__((visibility("default"))) int jolv_test_keyword_function(
    const char* line, char** result, tag_t /*job*/, tag_t /*from_task*/, RecipientList /*recipients*/,
    RecipientTagList /*tags*/, tag_t /*sender*/) {
    const char prefix[] = "custom: ";
    size_t length = std::strlen(line ? line : "");
    *result = static_cast<char*>(HPA_alloc(sizeof prefix + length));
    if (!*result) return 2002;
    std::memcpy(*result, prefix, sizeof prefix - 1);
    std::memcpy(*result + sizeof prefix - 1, line ? line : "", length + 1);
    return 0;
}
