// KDB enquiries: the saved instances of a class (and its descendants) that fit a condition over their
// attributes, over other classes joined to them and over the entries of list attributes (aliases),
// reported with the selected columns; one row per instance.
#include "object_model.hpp"

#include <velmora/kdb.h>
#include <velmora/testing.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

// A comparison of an attribute of a table (a class, or an alias of a list attribute) with a tag or a
// text, a join of two tables' attributes, or the and of two named expressions.
struct Expr {
    enum class Kind { Tag, String, Join, And };
    Kind kind = Kind::Tag;
    std::string table, attr;
    int comparison = KDB_enquiry_equal;
    tag_t value = NULLTAG;
    std::string text;
    std::string other_table, other_attr;  // of a join
    std::string left, right;              // of an and
};

// The rows of a list attribute of a class: PUID (the owning object), PSEQ (the position), PVAL (the value).
struct Alias {
    std::string class_name;
    std::string list_attr;
};

// The attribute every workspace object has as its type's name.
const char* const kObjectType = "object_type";
const char* const kPseudoSeq = "PSEQ";
const char* const kPseudoValue = "PVAL";

struct Enquiry {
    std::string class_name;             // of the select list
    std::vector<std::string> columns;
    std::map<std::string, Expr> expressions;
    std::map<std::string, Alias> aliases;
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

// As check_attribute; an alias of the enquiry has the attributes PUID, PSEQ and PVAL.
int check_table_attribute(const Enquiry& e, const char* table, const char* attr) {
    if (table && e.aliases.count(table)) {
        if (!attr) return fail(kInvalidArgument);
        const std::string a(attr);
        return a == KDB_enquiry_puid || a == kPseudoSeq || a == kPseudoValue ? 0 : fail(KDB_attr_not_found);
    }
    return check_attribute(table, attr);
}

// What a table stands for in one candidate row: an object, or one entry of an alias's list.
struct Bound {
    const Object* object = nullptr;
    int seq = -1;  // the entry's position, -1 for an object
};

const Value* saved_value(const Object& o, const std::string& attr) {
    auto it = o.saved_props.find(attr);
    return it == o.saved_props.end() ? nullptr : &it->second;
}

// Each entry of a value as a comparable text ("t:" tags, "s:" texts, "i:" numbers).
std::vector<std::string> entries_of(const Value& v) {
    std::vector<std::string> out;
    for (tag_t t : v.tags) out.push_back("t:" + std::to_string(t));
    for (const std::string& s : v.strings) out.push_back("s:" + s);
    for (int i : v.ints) out.push_back("i:" + std::to_string(i));
    return out;
}

// The values of a table's attribute in a candidate row.
std::vector<std::string> values_of(const Enquiry& e, const std::string& table, const std::string& attr,
                                   const Bound& b) {
    if (!b.object) return {};
    if (attr == KDB_enquiry_puid) return {"t:" + std::to_string(b.object->tag)};
    auto alias = e.aliases.find(table);
    if (alias == e.aliases.end()) {
        if (attr == kObjectType) return {"s:" + b.object->type_name};
        const Value* v = saved_value(*b.object, attr);
        return v ? entries_of(*v) : std::vector<std::string>();
    }
    if (attr == kPseudoSeq) return {"i:" + std::to_string(b.seq)};
    const Value* list = saved_value(*b.object, alias->second.list_attr);
    std::vector<std::string> all = list ? entries_of(*list) : std::vector<std::string>();
    if (b.seq < 0 || static_cast<size_t>(b.seq) >= all.size()) return {};
    return {all[static_cast<size_t>(b.seq)]};
}

// A text attribute's one text ("" when it holds none).
std::string text_of(const Enquiry& e, const Expr& x, const Bound& b) {
    std::vector<std::string> v = values_of(e, x.table, x.attr, b);
    for (const std::string& entry : v)
        if (entry.rfind("s:", 0) == 0) return entry.substr(2);
    return std::string();
}

bool share_a_value(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (const std::string& x : a)
        if (std::find(b.begin(), b.end(), x) != b.end()) return true;
    return false;
}

using Binding = std::map<std::string, Bound>;

// The class names that stand for the selected object itself: its class and the classes above it.
bool names_selected(const Enquiry& e, const std::string& table) {
    return !e.aliases.count(table) && class_is_a(e.class_name, table);
}

const Bound& bound(const Binding& binding, const std::string& table, const Bound& selected, const Enquiry& e) {
    static const Bound none;
    if (names_selected(e, table)) return selected;
    auto it = binding.find(table);
    return it == binding.end() ? none : it->second;
}

// Whether the candidate row fits the expression; an and of unknown or too deeply nested expressions fits none.
bool fits(const Enquiry& e, const Expr& x, const Bound& selected, const Binding& binding, int depth = 0) {
    switch (x.kind) {
        case Expr::Kind::And: {
            auto l = e.expressions.find(x.left), r = e.expressions.find(x.right);
            return depth < 16 && l != e.expressions.end() && r != e.expressions.end() &&
                   fits(e, l->second, selected, binding, depth + 1) && fits(e, r->second, selected, binding, depth + 1);
        }
        case Expr::Kind::Tag: {
            std::vector<std::string> v = values_of(e, x.table, x.attr, bound(binding, x.table, selected, e));
            return std::find(v.begin(), v.end(), "t:" + std::to_string(x.value)) != v.end();
        }
        case Expr::Kind::String: {
            const Bound& b = bound(binding, x.table, selected, e);
            if (!b.object) return false;
            const bool equal = text_of(e, x, b) == x.text;
            return x.comparison == KDB_enquiry_equal ? equal : !equal;
        }
        case Expr::Kind::Join:
            return share_a_value(values_of(e, x.table, x.attr, bound(binding, x.table, selected, e)),
                                 values_of(e, x.other_table, x.other_attr, bound(binding, x.other_table, selected, e)));
    }
    return false;
}

// The tables the expression names besides the selected object, in the order they come.
void tables_of(const Enquiry& e, const Expr& x, std::vector<std::string>* out, int depth = 0) {
    if (x.kind == Expr::Kind::And) {
        auto l = e.expressions.find(x.left), r = e.expressions.find(x.right);
        if (depth < 16 && l != e.expressions.end()) tables_of(e, l->second, out, depth + 1);
        if (depth < 16 && r != e.expressions.end()) tables_of(e, r->second, out, depth + 1);
        return;
    }
    for (const std::string& t : {x.table, x.other_table})
        if (!t.empty() && !names_selected(e, t) && std::find(out->begin(), out->end(), t) == out->end())
            out->push_back(t);
}

// The candidates of a table: the saved objects of a class, or every entry of an alias's list.
std::vector<Bound> candidates(const Enquiry& e, const std::string& table) {
    std::vector<Bound> out;
    auto alias = e.aliases.find(table);
    const std::string cls = alias == e.aliases.end() ? table : alias->second.class_name;
    for (const Object* o : objects_of_class(cls)) {
        if (!o->saved) continue;
        if (alias == e.aliases.end()) {
            out.push_back({o, -1});
            continue;
        }
        const Value* list = saved_value(*o, alias->second.list_attr);
        for (size_t i = 0; list && i < list->size(); ++i) out.push_back({o, static_cast<int>(i)});
    }
    return out;
}

// Whether some choice of the other tables' candidates makes the selected object's row fit.
bool some_binding_fits(const Enquiry& e, const Expr& where, const Bound& selected,
                       const std::vector<std::string>& tables, const std::vector<std::vector<Bound>>& choices,
                       Binding* binding, size_t next = 0) {
    if (next == tables.size()) return fits(e, where, selected, *binding);
    for (const Bound& b : choices[next]) {
        (*binding)[tables[next]] = b;
        if (some_binding_fits(e, where, selected, tables, choices, binding, next + 1)) return true;
    }
    return false;
}

tag_t column_value(const Object& o, const std::string& column) {
    if (column == KDB_enquiry_puid) return o.tag;
    const Value* v = saved_value(o, column);
    return v && v->kind == Value::Tag && !v->tags.empty() ? v->tags[0] : NULLTAG;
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

// Stores the expression under its name; 0, or the failure (pushed).
int set_expression(const char* enquiry_id, const char* expr_id, const Expr& x) {
    int rc = 0;
    Enquiry* e = live(enquiry_id, &rc);
    if (!e) return rc;
    if (!expr_id) return fail(kInvalidArgument);
    if (x.kind != Expr::Kind::And) {
        if (int bad = check_table_attribute(*e, x.table.c_str(), x.attr.c_str())) return bad;
        if (x.kind == Expr::Kind::Join)
            if (int bad = check_table_attribute(*e, x.other_table.c_str(), x.other_attr.c_str())) return bad;
    }
    e->expressions[expr_id] = x;
    return 0;
}

}  // namespace

extern "C" {

int KDB_enquiry_create(const char* enquiry_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!enquiry_id || !*enquiry_id) return fail(kInvalidArgument);
    if (enquiries().count(enquiry_id)) return fail(KDB_enquiry_exists);
    enquiries()[enquiry_id] = Enquiry{};
    return 0;
} VL_CALL_STATUS

int KDB_enquiry_add_select_attrs(const char* enquiry_id, const char* class_name, int count, const char* const* attrs) VL_CALL {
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
} VL_CALL_STATUS

int KDB_enquiry_set_tag_expr(const char* enquiry_id, const char* expr_id, const char* class_name,
                             const char* attr_name, int comparison, tag_t value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!class_name || !attr_name || comparison != KDB_enquiry_equal) return fail(kInvalidArgument);
    Expr x;
    x.kind = Expr::Kind::Tag;
    x.table = class_name;
    x.attr = attr_name;
    x.value = value;
    return set_expression(enquiry_id, expr_id, x);
} VL_CALL_STATUS

int KDB_enquiry_set_string_expr(const char* enquiry_id, const char* expr_id, const char* class_name,
                                const char* attr_name, int comparison, const char* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!class_name || !attr_name || !value || (comparison != KDB_enquiry_equal && comparison != KDB_enquiry_not_equal))
        return fail(kInvalidArgument);
    Expr x;
    x.kind = Expr::Kind::String;
    x.table = class_name;
    x.attr = attr_name;
    x.comparison = comparison;
    x.text = value;
    return set_expression(enquiry_id, expr_id, x);
} VL_CALL_STATUS

int KDB_enquiry_set_join_expr(const char* enquiry_id, const char* expr_id, const char* table, const char* attr_name,
                              int comparison, const char* other_table, const char* other_attr_name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!table || !attr_name || !other_table || !other_attr_name || comparison != KDB_enquiry_equal)
        return fail(kInvalidArgument);
    Expr x;
    x.kind = Expr::Kind::Join;
    x.table = table;
    x.attr = attr_name;
    x.other_table = other_table;
    x.other_attr = other_attr_name;
    return set_expression(enquiry_id, expr_id, x);
} VL_CALL_STATUS

int KDB_enquiry_set_pseudo_calias(const char* enquiry_id, const char* class_name, const char* list_attr_name,
                                  const char* alias) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Enquiry* e = live(enquiry_id, &rc);
    if (!e) return rc;
    if (!alias || !*alias) return fail(kInvalidArgument);
    if (int bad = check_attribute(class_name, list_attr_name)) return bad;
    e->aliases[alias] = Alias{class_name, list_attr_name};
    return 0;
} VL_CALL_STATUS

int KDB_enquiry_set_expr(const char* enquiry_id, const char* expr_id, const char* left_expr_id, int combination,
                         const char* right_expr_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Enquiry* e = live(enquiry_id, &rc);
    if (!e) return rc;
    if (!expr_id || !left_expr_id || !right_expr_id || combination != KDB_enquiry_and) return fail(kInvalidArgument);
    if (!e->expressions.count(left_expr_id) || !e->expressions.count(right_expr_id))
        return fail(KDB_enquiry_not_found);
    Expr x;
    x.kind = Expr::Kind::And;
    x.left = left_expr_id;
    x.right = right_expr_id;
    e->expressions[expr_id] = x;
    return 0;
} VL_CALL_STATUS

int KDB_enquiry_set_where_expr(const char* enquiry_id, const char* expr_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Enquiry* e = live(enquiry_id, &rc);
    if (!e) return rc;
    if (!expr_id || !e->expressions.count(expr_id)) return fail(KDB_enquiry_not_found);
    e->where = expr_id;
    return 0;
} VL_CALL_STATUS

int KDB_enquiry_execute(const char* enquiry_id, int* rows, int* columns, tag_t*** report) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!rows || !columns || !report) return fail(kInvalidArgument);
    *rows = 0;
    *columns = 0;
    *report = nullptr;
    int rc = 0;
    Enquiry* e = live(enquiry_id, &rc);
    if (!e) return rc;
    if (e->columns.empty()) return fail(kInvalidArgument);
    const Expr* where = e->where.empty() ? nullptr : &e->expressions[e->where];
    std::vector<std::string> tables;
    if (where) tables_of(*e, *where, &tables);
    std::vector<std::vector<Bound>> choices;
    for (const std::string& t : tables) choices.push_back(candidates(*e, t));
    std::vector<std::vector<tag_t>> found;
    for (const Object* o : objects_of_class(e->class_name)) {
        Binding binding;
        if (!o->saved || (where && !some_binding_fits(*e, *where, Bound{o, -1}, tables, choices, &binding))) continue;
        std::vector<tag_t> row;
        for (const std::string& c : e->columns) row.push_back(column_value(*o, c));
        found.push_back(row);
    }
    *report = hand_out_report(found, e->columns.size());
    if (!found.empty() && !*report) return fail(kNoMemory);
    *rows = static_cast<int>(found.size());
    *columns = static_cast<int>(e->columns.size());
    return 0;
} VL_CALL_STATUS

int KDB_enquiry_delete(const char* enquiry_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!enquiry_id || !enquiries().erase(enquiry_id)) return fail(KDB_enquiry_not_found);
    return 0;
} VL_CALL_STATUS

int VT_live_enquiry_count(void) { return static_cast<int>(enquiries().size()); }

}  // extern "C"
