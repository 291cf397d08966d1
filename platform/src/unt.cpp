// UNT: units of measure, and the unit of an item (its "uom_tag").
#include "object_model.hpp"
#include "structure.hpp"

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/testing_objects.h>
#include <velmora/unt.h>

using namespace vstub;
using namespace vstub::objects;

namespace {
// Keeps units of measure as objects with a "symbol" and ties an item to its unit through the
// item's "uom_tag". The VT functions write the current and the saved properties alike, and the two
// queries read the current ones. Both queries clear their output before they check the tag, so a
// refused tag leaves null behind.
constexpr const char* kUnitClass = "UnitOfMeasure";
}  // namespace

extern "C" {

int UNT_ask_symbol(tag_t unit, char** symbol) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!symbol) return fail(kInvalidArgument);
    *symbol = nullptr;
    // The class is checked as well, so the tag of some other object is refused like an unknown
    // one.
    Object* u = structure::object_of_class(unit, kUnitClass);
    if (!u) return fail(kInvalidArgument);
    return structure::hand_out_text(structure::string_prop(*u, "symbol"), symbol);
} VL_CALL_STATUS

int ART_ask_unit_of_measure(tag_t item, tag_t* unit) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!unit) return fail(kInvalidArgument);
    *unit = NULLTAG;
    // Also guards the next step, which uses the found object without a check.
    if (!structure::is_item(item)) return fail(kInvalidArgument);
    *unit = structure::tag_prop(*find_object(item), "uom_tag");
    return 0;
} VL_CALL_STATUS

tag_t VT_create_unit(const char* symbol) {
    Object& u = create_object(kUnitClass, kUnitClass);
    u.props["symbol"] = Value::of_string(symbol ? symbol : "");
    u.saved = true;
    u.saved_props = u.props;
    return u.tag;
}

void VT_set_unit_of_measure(tag_t item, tag_t unit) {
    Object* o = find_object(item);
    if (!o) return;
    o->props["uom_tag"] = Value::of_tag(unit);
    // Saves only the unit, leaving other pending changes of the item unsaved. The unit's tag is
    // stored unchecked.
    o->saved_props["uom_tag"] = o->props["uom_tag"];
}

}  // extern "C"
