// The record of property writes: every value a property write stores (PRV, ART and the other setters
// that end in write_value), in order, as the platform shows it; emptied by VT_reset.
#include "object_model.hpp"
#include "store_inl.hpp"

#include <velmora/testing_objects.h>

#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

struct Write {
    tag_t object = 0;
    std::string property;
    std::string value;
};

struct WriteRecord;
std::vector<Write>& writes() { return side_table<WriteRecord, std::vector<Write>>(); }

}  // namespace

namespace vstub {
namespace objects {

void record_write(tag_t object, const std::string& property, const Value& value) {
    writes().push_back({object, property, display_text(value)});
}

}  // namespace objects
}  // namespace vstub

extern "C" {

int VT_write_count(void) { return static_cast<int>(writes().size()); }

const char* VT_write_value(int index, tag_t* object, const char** property) {
    if (index < 0 || index >= VT_write_count()) return nullptr;
    const Write& w = writes()[static_cast<size_t>(index)];
    if (object) *object = w.object;
    if (property) *property = w.property.c_str();
    return w.value.c_str();
}

}  // extern "C"
