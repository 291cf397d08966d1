// KDB enquiries: the saved instances of a class (and its descendants) whose
// reference attribute equals a tag, reported with the selected columns.
#include "object_model.hpp"

#include <velmora/kdb.h>
#include <velmora/testing.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

// A comparison of an attribute with a tag or a text, or the and of two named expressions.
struct TagExpr {
    enum class Kind { Tag, String, And };
    std::string class_name;
    std::string attr;
    tag_t value = NULLTAG;
    Kind kind = Kind::Tag;
    std::string text;
    std::string left, right;
};

// The attribute every workspace object has as its type's name.
const char* const kObjectType = "object_type";

struct Enquiry {
    std::string class_name;             // of the select list
    std::vector<std::string> columns;
    std::map<std::string, TagExpr> expressions;
    std::string where;                  // the expression that chooses the rows
};

std::map<std::string, Enquiry>& enquiries() {
    static auto* table = [] {
        auto* t = new std::map<std::string, Enquiry>();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

Enquiry* live(const char* id, int* rc) {
    auto it = id ? enquiries().find(id) : enquiries().end();
    if (it == enquiries().end()) {
        *rc = fail(KDB_enquiry_not_found);
        return nullptr;
    }
    return &it->second;
}

bool has_attribute(const std::string& class_name, const std::string& attr) {
    for (const AttrDef& a : attributes())
        if (a.name == attr && class_is_a(class_name, a.class_name)) return true;
    return false;
}

// 0, or the failure (pushed) for an unknown class or an attribute the class lacks.
int check_attribute(const char* class_name, const char* attr) {
    if (!class_name || !attr) return fail(kInvalidArgument);
    if (!class_tag(class_name)) return fail(KDB_class_not_found);
    if (std::strcmp(attr, KDB_enquiry_puid) != 0 && std::strcmp(attr, kObjectType) != 0 &&
        !has_attribute(class_name, attr))
        return fail(KDB_attr_not_found);
    return 0;
}

std::vector<tag_t> saved_tags(const Object& o, const std::string& attr) {
    auto it = o.saved_props.find(attr);
    if (it == o.saved_props.end() || it->second.kind != Value::Tag) return {};
    return it->second.tags;
}

std::string saved_string(const Object& o, const std::string& attr) {
    if (attr == kObjectType) return o.type_name;
    auto it = o.saved_props.find(attr);
    if (it == o.saved_props.end() || it->second.kind != Value::String || it->second.strings.empty()) return {};
    return it->second.strings[0];
}

// Whether the object fits the expression; an and of unknown or too deeply nested expressions fits none.
bool fits(const Object& o, const Enquiry& q, const TagExpr& e, int depth = 0) {
    if (e.kind == TagExpr::Kind::And) {
        auto l = q.expressions.find(e.left), r = q.expressions.find(e.right);
        return depth < 16 && l != q.expressions.end() && r != q.expressions.end() &&
               fits(o, q, l->second, depth + 1) && fits(o, q, r->second, depth + 1);
    }
    if (!class_is_a(o.class_name, e.class_name)) return false;
    if (e.kind == TagExpr::Kind::String) return saved_string(o, e.attr) == e.text;
    for (tag_t t : saved_tags(o, e.attr))
        if (t == e.value) return true;
    return false;
}

tag_t column_value(const Object& o, const std::string& column) {
    if (column == KDB_enquiry_puid) return o.tag;
    std::vector<tag_t> tags = saved_tags(o, column);
    return tags.empty() ? NULLTAG : tags[0];
}

// One block: the row pointers, then the rows of tags.
tag_t** hand_out_report(const std::vector<std::vector<tag_t>>& rows, size_t columns) {
    if (rows.empty()) return nullptr;
    size_t head = sizeof(tag_t*) * rows.size();
    auto* block = static_cast<char*>(result_alloc(head + sizeof(tag_t) * rows.size() * (columns ? columns : 1)));
    if (!block) return nullptr;
    auto** report = reinterpret_cast<tag_t**>(block);
    auto* cells = reinterpret_cast<tag_t*>(block + head);
    for (size_t r = 0; r < rows.size(); ++r) {
        report[r] = cells + r * columns;
        for (size_t c = 0; c < columns; ++c) report[r][c] = rows[r][c];
    }
    return report;
}

}  // namespace

extern "C" {

int KDB_enquiry_create(const char* enquiry_id) {
    if (int rc = enter(__func__)) return rc;
    if (!enquiry_id || !*enquiry_id) return fail(kInvalidArgument);
    if (enquiries().count(enquiry_id)) return fail(KDB_enquiry_exists);
    enquiries()[enquiry_id] = Enquiry{};
    return 0;
}

int KDB_enquiry_add_select_attrs(const char* enquiry_id, const char* class_name, int count, const char* const* attrs) {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Enquiry* e = live(enquiry_id, &rc);
    if (!e) return rc;
    if (count < 1 || !attrs) return fail(kInvalidArgument);
    for (int i = 0; i < count; ++i)
        if (int bad = check_attribute(class_name, attrs[i])) return bad;
    if (!e->class_name.empty() && e->class_name != class_name) return fail(kInvalidArgument);
    e->class_name = class_name;
    for (int i = 0; i < count; ++i) e->columns.emplace_back(attrs[i]);
    return 0;
}

int KDB_enquiry_set_tag_expr(const char* enquiry_id, const char* expr_id, const char* class_name,
                             const char* attr_name, int comparison, tag_t value) {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Enquiry* e = live(enquiry_id, &rc);
    if (!e) return rc;
    if (!expr_id || comparison != KDB_enquiry_equal) return fail(kInvalidArgument);
    if (int bad = check_attribute(class_name, attr_name)) return bad;
    e->expressions[expr_id] = TagExpr{class_name, attr_name, value, TagExpr::Kind::Tag, {}, {}, {}};
    return 0;
}

int KDB_enquiry_set_string_expr(const char* enquiry_id, const char* expr_id, const char* class_name,
                                const char* attr_name, int comparison, const char* value) {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Enquiry* e = live(enquiry_id, &rc);
    if (!e) return rc;
    if (!expr_id || !value || comparison != KDB_enquiry_equal) return fail(kInvalidArgument);
    if (int bad = check_attribute(class_name, attr_name)) return bad;
    TagExpr x{class_name, attr_name, NULLTAG, TagExpr::Kind::String, value, {}, {}};
    e->expressions[expr_id] = x;
    return 0;
}

int KDB_enquiry_set_expr(const char* enquiry_id, const char* expr_id, const char* left_expr_id, int combination,
                         const char* right_expr_id) {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Enquiry* e = live(enquiry_id, &rc);
    if (!e) return rc;
    if (!expr_id || !left_expr_id || !right_expr_id || combination != KDB_enquiry_and) return fail(kInvalidArgument);
    if (!e->expressions.count(left_expr_id) || !e->expressions.count(right_expr_id))
        return fail(KDB_enquiry_not_found);
    TagExpr x{{}, {}, NULLTAG, TagExpr::Kind::And, {}, left_expr_id, right_expr_id};
    e->expressions[expr_id] = x;
    return 0;
}

int KDB_enquiry_set_where_expr(const char* enquiry_id, const char* expr_id) {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Enquiry* e = live(enquiry_id, &rc);
    if (!e) return rc;
    if (!expr_id || !e->expressions.count(expr_id)) return fail(KDB_enquiry_not_found);
    e->where = expr_id;
    return 0;
}

int KDB_enquiry_execute(const char* enquiry_id, int* rows, int* columns, tag_t*** report) {
    if (int rc = enter(__func__)) return rc;
    if (!rows || !columns || !report) return fail(kInvalidArgument);
    *rows = 0;
    *columns = 0;
    *report = nullptr;
    int rc = 0;
    Enquiry* e = live(enquiry_id, &rc);
    if (!e) return rc;
    if (e->columns.empty()) return fail(kInvalidArgument);
    const TagExpr* where = e->where.empty() ? nullptr : &e->expressions[e->where];
    std::vector<std::vector<tag_t>> found;
    for (const Object* o : objects_of_class(e->class_name)) {
        if (!o->saved || (where && !fits(*o, *e, *where))) continue;
        std::vector<tag_t> row;
        for (const std::string& c : e->columns) row.push_back(column_value(*o, c));
        found.push_back(row);
    }
    *report = hand_out_report(found, e->columns.size());
    if (!found.empty() && !*report) return fail(kNoMemory);
    *rows = static_cast<int>(found.size());
    *columns = static_cast<int>(e->columns.size());
    return 0;
}

int KDB_enquiry_delete(const char* enquiry_id) {
    if (int rc = enter(__func__)) return rc;
    if (!enquiry_id || !enquiries().erase(enquiry_id)) return fail(KDB_enquiry_not_found);
    return 0;
}

int VT_live_enquiry_count(void) { return static_cast<int>(enquiries().size()); }

}  // extern "C"
