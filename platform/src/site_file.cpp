// The site file of the stand-in (vlserver's --site, a batch process's VL_SITE), one line each:
//   preference NAME VALUE            one value each, in order
//   type NAME [PARENT]               a type (a known type named without parent stays as it is)
//   property TYPE NAME
//   itemtype NAME [PARENT]           an item type (parent "Item") with its revision type NAMERevision
//   formtype NAME [FIELD[:logical|:int]]...  a form type with text fields, or logical or int ones
//   user ID GROUP [sa] [FULL NAME]   no password: nobody logs in with one
//   password ID DIGEST               the user's password as the stand-in's salted digest (vlserver --digest ID)
//   login ID [GROUP]                 a session for the user, as code inside the server has it
//   person ID NAME                   the user's person, of that name
//   item ID REVS [TYPE] [NAME]       an item with its revisions (REVS "A,B"), named ID and ID/REV, their
//                                    master forms ID:master and ID/REV:master; a third word that names an
//                                    item type (see itemtype) is the item's type
//   itemof TYPE ID REVS [NAME]       the same for an item of the item type TYPE (see itemtype)
//   project ID [OBJECT]...           a project (its "project_id" ID) in the project_list of the objects
//   form NAME TYPE [FIELD=VALUE]...  a form with its field values (an unknown TYPE becomes a form type
//                                    with the named text fields)
//   dataset NAME [TYPE]              a dataset (type "Text" unless named; an unknown type is made a dataset type);
//                                    a name with blanks stands in double quotes, here and in relate
//   dataset ITEM REV NAME TYPE VERSIONS  a dataset of that many versions (at least 1) related to the revision
//                                    ITEM/REV by ROMB_specification
//   relate PRIMARY RELATION SECONDARY
//   value OBJECT PROPERTY [TEXT]     a text property's value (the rest of the line)
//   date OBJECT PROPERTY [YYYY-MM-DD]  a date property's value (none: the empty date)
//   method TYPE[.PROPERTY] MESSAGE   a platform message of the type (or of its property), where actions can
//                                    be added
//   lov NAME VALUE=DESCRIPTION...    a list of text values with their descriptions
//   status OBJECT STATUS             a release status, released on 1 January 2026
//   statusname STATUS DISPLAY        the display value of the name of the release statuses STATUS
//   bomline NAME REVISION            a BOM line showing the revision (the top line of a window on it)
//   template NAME [STATUS]           a process template (whose start adds the release status STATUS to its targets)
//   job NAME [TARGET]...             a job whose root task (named NAME/root) holds the targets
//   attach TYPE OBJECT...            more attachments of the job's root task, any type
//   keyword KEYWORD VALUE            a keyword of the job for the keyword substitution
//   level NAME [USER]...             a review task of the job with its subtasks "select-signoff-team" (one
//                                    signoff per user: its group member in the group its user line gave) and
//                                    "perform-signoffs", where handlers run with --task NAME
//   occurrence PARENT CHILD [SEQ] [QTY]  a BOM line of the revision PARENT (its view revision of the view
//                                    type "view", named PARENT:view, is made with the first line; in an
//                                    imprecise one the line holds the child's item)
//   imprecise PARENT                 PARENT's view revision (made now when it has none yet) is imprecise
//   window NAME REVISION             a BOM window open on the revision's structure: its top line named NAME,
//                                    the lines below it NAME.1, NAME.2, ... in their order
//   rule working|released NAME       a revision rule (the rest of the line is its name): the latest revision
//                                    without a release status, or the latest with one
//   grant USER PRIVILEGE OBJECT...   a privilege (e.g. PUBLISH) of the site user on the objects
//   site ID NAME [default|local]     a site of the platform; "default": the default publication site;
//                                    "local": the site this database is (KDB_site_id)
//   folder NAME [OBJECT]...          a folder holding the objects
//   file DATASET ORIGINAL_NAME [TEXT]  a file (content TEXT, else its name) under the dataset's reference "file"
//   task NAME STATE                  a do task under the job's root task in the state (a number: 4 started)
//   request NAME PROVIDER SERVICE PRIMARY SECONDARY [ARGUMENT]...  a dispatcher request (type "CONVERT");
//                                    "@OBJECT" in an argument stands for the object's tag text
//   transfermode NAME                a transfer mode of the export sessions
//   volume NAME NODE KIND UNIX_PATH WINDOWS_PATH  a storage volume of the machine kind Unix, Windows or VMS
//                                    (or 2, 0, 1); an empty path stands as ""
//   access VOLUME USER|GROUP NAME    a user or group that may use the volume (an unknown group is made)
//   fail FUNCTION NTH STATUS         the stand-in's failure injection (VT_fail_call) once the file is read: the
//                                    NTH call of the platform function fails with STATUS
// Objects are named by ID, ID/REV, the dataset's or the job's name; "#" starts a comment. A text that is the
// rest of the line (the values of preference, value, keyword, statusname and file lines, the names of person,
// user, item, itemof and rule lines) begins after the one blank that ends the word before it and keeps its
// own blanks: "preference P  / " gives " / ".
// A batch process (QDK__initialise_vl with VL_SITE) writes the file back when it leaves: every line as it
// was read, but those whose objects a batch run changes (datasets with versions, volumes, access) as the
// objects are now (site_write.cpp).
#include "site_file.hpp"

#include <velmora/testing_site.hpp>
#include "dsk_model.hpp"
#include "fsx_model.hpp"
#include "object_model.hpp"
#include "session.hpp"

#include <velmora/chv.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/rqs.h>
#include <velmora/dsk.h>
#include <velmora/knd.h>
#include <velmora/occ.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_publication.h>
#include <velmora/testing_structure.h>
#include <velmora/urg.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace vstub::site {
namespace {

const date_s kStatusDate = {2026, 0, 1, 12, 0, 0};
constexpr const char* kDatasetRelation = "ROMB_specification";

bool type_known(const std::string& name) {
    tag_t type = 0;
    return KND_find_type(name.c_str(), nullptr, &type) == 0 && type != 0;
}

class Seeder {
public:
    Seeder(VT_site* site, std::vector<Line>* lines) : site_(site), lines_(lines) { VT_define_standard_model(); }

    void line(const std::string& text) {
        lines_->push_back({text, nullptr});
        std::istringstream words(text);
        std::string kind;
        words >> kind;
        if (kind.empty() || kind[0] == '#') return;
        if (kind == "preference") preference(words);
        else if (kind == "type") type(words);
        else if (kind == "property") property(words);
        else if (kind == "itemtype") item_type(words);
        else if (kind == "formtype") form_type(words);
        else if (kind == "user") user(words);
        else if (kind == "password") password(words);
        else if (kind == "login") login(words);
        else if (kind == "person") person(words);
        else if (kind == "item") item(words);
        else if (kind == "itemof") item_of_type(words);
        else if (kind == "form") form(words);
        else if (kind == "project") project(words);
        else if (kind == "dataset") dataset(words, &lines_->back());
        else if (kind == "relate") relate(words);
        else if (kind == "value") value(words);
        else if (kind == "date") date(words);
        else if (kind == "method") method(words);
        else if (kind == "lov") lov(words);
        else if (kind == "status") status(words);
        else if (kind == "statusname") status_name(words);
        else if (kind == "bomline") bom_line(words);
        else if (kind == "template") process_template(words);
        else if (kind == "job") job(words);
        else if (kind == "attach") attach(words);
        else if (kind == "keyword") keyword(words);
        else if (kind == "level") level(words);
        else if (kind == "occurrence") occurrence(words);
        else if (kind == "imprecise") imprecise(words);
        else if (kind == "window") window(words);
        else if (kind == "rule") rule(words);
        else if (kind == "grant") grant(words);
        else if (kind == "site") site(words);
        else if (kind == "folder") folder(words);
        else if (kind == "file") file(words);
        else if (kind == "task") task(words);
        else if (kind == "request") request(words);
        else if (kind == "transfermode") transfer_mode(words);
        else if (kind == "fail") failure(words);
        else if (kind == "volume") volume(words, &lines_->back());
        else if (kind == "access") access(words, &lines_->back());
        else std::fprintf(stderr, "site file: site line not understood: %s\n", text.c_str());
    }

    void finish() {
        for (const std::string& name : preference_order_) {
            std::vector<const char*> values;
            for (const std::string& v : preferences_[name]) values.push_back(v.c_str());
            VT_set_preference(name.c_str(), static_cast<int>(values.size()), values.data());
        }
        for (const std::string& id : site_->users) {
            tag_t user = 0;
            URG_find_user(id.c_str(), &user);
            for (tag_t object : site_->built) {
                VT_grant_privilege(object, user, "READ");
                VT_grant_privilege(object, user, "WRITE");
                VT_grant_privilege(object, user, "DELETE");
            }
        }
        for (const Failure& f : failures_) VT_fail_call(f.function.c_str(), f.nth, f.status);
    }

private:
    // The next word, or the text between double quotes when the word starts with one.
    static std::string word(std::istringstream& words) {
        std::string text;
        words >> std::ws;
        if (words.peek() != '"') {
            words >> text;
            return text;
        }
        words.get();
        std::getline(words, text, '"');
        return text;
    }

    // The rest of the line after the one blank (or tab) that ends the word before it: its own blanks stay.
    static std::string rest(std::istringstream& words) {
        if (words.peek() == ' ' || words.peek() == '\t') words.get();
        std::string text;
        std::getline(words, text);
        return text;
    }

    // The object of a name the file gave, else 0 with a message.
    tag_t named(const std::string& name) const {
        auto it = site_->objects.find(name);
        if (it != site_->objects.end()) return it->second;
        std::fprintf(stderr, "site file: names no object %s\n", name.c_str());
        return 0;
    }

    void keep(const std::string& name, tag_t object) {
        site_->objects[name] = object;
        site_->built.push_back(object);
    }

    void preference(std::istringstream& words) {
        std::string name;
        words >> name;
        if (!preferences_.count(name)) preference_order_.push_back(name);
        preferences_[name].push_back(rest(words));
    }

    void type(std::istringstream& words) {
        std::string name, parent;
        words >> name >> parent;
        if (parent.empty() && type_known(name)) return;
        VT_define_type(name.c_str(), parent.c_str(), name.c_str());
    }

    // The revision master form is named after the revision type, as the standard model names
    // "ItemRevision Master": the revision type derived from the form type is then the item type's own.
    void item_type(std::istringstream& words) {
        std::string name, parent;
        words >> name >> parent;
        const std::string revision = name + "Revision";
        VT_define_item_type(name.c_str(), parent.empty() ? "Item" : parent.c_str(), revision.c_str(),
                            (name + " Master").c_str(), (revision + " Master").c_str());
    }

    void form_type(std::istringstream& words) {
        std::string name = word(words), field;
        std::vector<std::string> fields;
        std::vector<int> types;
        while (words >> field) {
            size_t colon = field.find(':');
            std::string kind = colon == std::string::npos ? "" : field.substr(colon + 1);
            types.push_back(kind == "logical" ? PRV_logical : kind == "int" ? PRV_int : PRV_string);
            fields.push_back(field.substr(0, colon));
        }
        std::vector<const char*> names;
        for (const std::string& f : fields) names.push_back(f.c_str());
        VT_define_form_type(name.c_str(), static_cast<int>(names.size()), names.data(), types.data());
    }

    void property(std::istringstream& words) {
        std::string type, name;
        words >> type >> name;
        VT_define_property(type.c_str(), name.c_str(), PRV_int, false);
    }

    void user(std::istringstream& words) {
        std::string id, group, sa;
        words >> id >> group >> sa;
        std::string name = rest(words);
        if (sa != "sa") name = sa + (name.empty() || sa.empty() ? "" : " ") + name;
        VT_add_user(id.c_str(), name.empty() ? nullptr : name.c_str(), nullptr, sa == "sa", group.c_str());
        site_->users.push_back(id);
        user_groups_[id] = group;
    }

    void login(std::istringstream& words) {
        std::string id, group;
        words >> id >> group;
        if (!VT_login(id.c_str(), group.empty() ? nullptr : group.c_str()))
            std::fprintf(stderr, "site file: %s cannot log in\n", id.c_str());
    }

    void person(std::istringstream& words) {
        std::string id;
        words >> id;
        VT_set_person(id.c_str(), rest(words).c_str(), 0, nullptr);
    }

    void password(std::istringstream& words) {
        std::string id, digest;
        words >> id >> digest;
        if (UserDef* u = find_user_by_id(id)) u->password_digest = digest;
        else std::fprintf(stderr, "site file: password for no site user %s\n", id.c_str());
    }

    void item(std::istringstream& words, std::string type = std::string()) {
        std::string id, revs;
        words >> id >> revs;
        std::string name = rest(words);
        if (type.empty()) type = item_type_word(&name);
        VT_item_t item = VT_build_item(type.empty() ? nullptr : type.c_str(), id.c_str(),
                                       name.empty() ? id.c_str() : name.c_str(), revs.c_str());
        keep(id, item.item);
        keep(id + ":master", item.item_master);
        std::istringstream rev_ids(revs);
        std::string rev_id;
        for (int i = 0; i < item.rev_count && std::getline(rev_ids, rev_id, ','); ++i) {
            keep(id + "/" + rev_id, item.revs[i]);
            keep(id + "/" + rev_id + ":master", item.rev_masters[i]);
        }
    }

    void item_of_type(std::istringstream& words) {
        std::string type;
        words >> type;
        item(words, type);
    }

    // A form of the type (made a form type with the named fields, texts, when it is none yet) with its values.
    void form(std::istringstream& words) {
        std::string name = word(words), type;
        words >> type;
        std::vector<std::pair<std::string, std::string>> values;
        for (std::string pair; words >> pair;) {
            size_t eq = pair.find('=');
            values.emplace_back(pair.substr(0, eq), eq == std::string::npos ? std::string() : pair.substr(eq + 1));
        }
        if (!type_known(type)) {
            std::vector<const char*> fields;
            for (const auto& v : values) fields.push_back(v.first.c_str());
            VT_define_form_type(type.c_str(), static_cast<int>(fields.size()), fields.data(), nullptr);
        }
        tag_t made = VT_create_workspace_object(type.c_str(), name.c_str());
        for (const auto& v : values) VT_set_prop_string(made, v.first.c_str(), v.second.c_str());
        keep(name, made);
    }

    // A project of that id (class VL_Project) added to the project_list of each named object.
    void project(std::istringstream& words) {
        std::string id;
        words >> id;
        tag_t made = VT_create_object("VL_Project", "VL_Project");
        VT_set_prop_string(made, "project_id", id.c_str());
        site_->built.push_back(made);
        for (std::string name; words >> name;) {
            tag_t member = named(name);
            if (!member) continue;
            const tag_t* held = nullptr;
            int n = VT_get_prop_tags(member, "project_list", &held);
            std::vector<tag_t> projects(held, held + (held ? n : 0));
            projects.push_back(made);
            VT_set_prop_tags(member, "project_list", static_cast<int>(projects.size()), projects.data());
        }
    }

    // The first word of the rest when it names an item type (taken off the rest), else "".
    static std::string item_type_word(std::string* rest_of_line) {
        std::istringstream words(*rest_of_line);
        std::string first;
        words >> first;
        if (first.empty() || !objects::find_item_type(first)) return std::string();
        *rest_of_line = rest(words);
        return first;
    }

    // "dataset NAME [TYPE]", or "dataset ITEM REV NAME TYPE VERSIONS" (five words, the last a number).
    void dataset(std::istringstream& words, Line* line) {
        std::vector<std::string> parts;
        for (std::string w = word(words); !w.empty(); w = word(words)) parts.push_back(w);
        if (parts.size() == 5 && is_number(parts[4])) return versioned_dataset(parts, line);
        std::string name = parts.empty() ? std::string() : parts[0];
        std::string type = parts.size() > 1 ? parts[1] : std::string();
        keep(name, make_dataset(name, type));
    }

    static bool is_number(const std::string& text) {
        if (text.empty() || text.size() > 6) return false;
        for (unsigned char c : text)
            if (!std::isdigit(c)) return false;
        return true;
    }

    // A dataset of that many versions under the revision, its line written back as the dataset is then.
    void versioned_dataset(const std::vector<std::string>& parts, Line* line) {
        const std::string& item = parts[0];
        const std::string& rev = parts[1];
        tag_t revision = named(item + "/" + rev);
        if (!revision) return;
        tag_t made = make_dataset(parts[2], parts[3]);
        keep(parts[2], made);
        Object* ds = find_object(made);
        for (int n = std::stoi(parts[4]); n > 1; --n) dsk::keep_previous_version(*ds);
        if (!type_known(kDatasetRelation)) VT_define_type(kDatasetRelation, "RombRelation", "RombRelation");
        site_->built.push_back(VT_relate(revision, made, kDatasetRelation));
        line->now = [item, rev, made] { return dataset_line_now(item, rev, made); };
    }

    // A dataset of the type ("Text", of the standard model, when none is named; an unknown type is made a
    // dataset type without tool).
    tag_t make_dataset(const std::string& name, std::string type) {
        if (type.empty()) type = "Text";
        if (!dsk::find_type_by_name(type)) VT_define_dataset_type(type.c_str(), nullptr, 0, 0, nullptr);
        return VT_create_workspace_object(type.c_str(), name.c_str());
    }

    void folder(std::istringstream& words) {
        std::string name, object;
        words >> name;
        tag_t folder = VT_create_workspace_object("Folder", name.c_str());
        keep(name, folder);
        std::vector<tag_t> contents;
        while (words >> object)
            if (tag_t o = named(object)) contents.push_back(o);
        VT_set_prop_tags(folder, "contents", static_cast<int>(contents.size()), contents.data());
    }

    void transfer_mode(std::istringstream& words) {
        std::string name;
        words >> name;
        if (!name.empty()) keep(name, VT_create_workspace_object("TransferMode", name.c_str()));
    }

    void file(std::istringstream& words) {
        std::string dataset, original;
        words >> dataset >> original;
        std::string content = rest(words);
        tag_t ds = named(dataset);
        if (!ds || original.empty()) return;
        tag_t f = VT_create_file_object(original.c_str(), content.empty() ? original.c_str() : content.c_str(), 0);
        site_->built.push_back(f);
        VT_add_dataset_ref(ds, "file", DSK_PART_OF, f);
    }

    // A volume, its line written back (with its access lines after it) as the volume is then.
    void volume(std::istringstream& words, Line* line) {
        std::string name = word(words), node = word(words), kind = word(words);
        std::string unix_path = word(words), windows_path = word(words);
        int machine = fsx::kind_of(kind);
        if (machine < 0 && kind.size() == 1 && kind[0] >= '0' && kind[0] <= '2') machine = kind[0] - '0';
        if (name.empty() || node.empty() || machine < 0 || fsx::find_volume_by_name(name)) {
            std::fprintf(stderr, "site file: a volume line needs a new NAME, NODE and KIND Unix, Windows or VMS\n");
            return;
        }
        fsx::Volume& v = fsx::add_volume(name);
        v.node = node;
        v.kind = machine;
        v.paths[FSX_machine_unix] = unix_path;
        v.paths[FSX_machine_windows] = windows_path;
        tag_t tag = v.tag;
        line->now = [tag] { return volume_lines_now(tag); };
    }

    void access(std::istringstream& words, Line* line) {
        std::string volume = word(words), kind = word(words), name = word(words);
        fsx::Volume* v = fsx::find_volume_by_name(volume);
        tag_t accessor = 0;
        if (kind == "USER") {
            UserDef* u = find_user_by_id(name);
            accessor = u ? u->tag : 0;
        } else if (kind == "GROUP" && !name.empty()) {
            accessor = VT_add_group(name.c_str());
        }
        if (!v || !accessor) {
            std::fprintf(stderr, "site file: an access line needs a VOLUME before it and a USER or GROUP of the site\n");
            return;
        }
        v->access.push_back(accessor);
        line->now = [] { return std::string(); };  // written with its volume
    }

    void failure(std::istringstream& words) {
        Failure f;
        words >> f.function >> f.nth >> f.status;
        if (f.function.empty() || f.nth < 1 || f.status == 0)
            std::fprintf(stderr, "site file: a fail line needs FUNCTION NTH STATUS\n");
        else
            failures_.push_back(f);
    }

    void relate(std::istringstream& words) {
        std::string primary = word(words), relation, secondary;
        words >> relation;
        secondary = word(words);
        tag_t p = named(primary), s = named(secondary);
        if (!p || !s) return;
        if (!type_known(relation)) VT_define_type(relation.c_str(), "RombRelation", "RombRelation");
        site_->built.push_back(VT_relate(p, s, relation.c_str()));
    }

    void value(std::istringstream& words) {
        std::string object, prop;
        words >> object >> prop;
        if (tag_t o = named(object)) VT_set_prop_string(o, prop.c_str(), rest(words).c_str());
    }

    void date(std::istringstream& words) {
        std::string object, prop, text;
        words >> object >> prop >> text;
        date_s value{};
        int year = 0, month = 0, day = 0;
        if (!text.empty() && std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3) {
            std::fprintf(stderr, "site file: not a date: %s\n", text.c_str());
            return;
        }
        if (!text.empty()) value = date_s{static_cast<short>(year), static_cast<unsigned char>(month - 1),
                                          static_cast<unsigned char>(day), 0, 0, 0};
        if (tag_t o = named(object)) VT_set_prop_date(o, prop.c_str(), value);
    }

    void method(std::istringstream& words) {
        std::string type, message;
        words >> type >> message;
        size_t dot = type.find('.');
        std::string prop = dot == std::string::npos ? std::string() : type.substr(dot + 1);
        VT_define_method(type.substr(0, dot).c_str(), prop.empty() ? nullptr : prop.c_str(), message.c_str());
    }

    void task(std::istringstream& words) {
        std::string name;
        int state = WKF_started;
        words >> name >> state;
        if (!last_root_ || name.empty()) {
            std::fprintf(stderr, "vlserver: a task line needs a name and a job line before it\n");
            return;
        }
        tag_t task = VT_create_sub_task(last_root_, name.c_str());
        VT_set_task_state(task, state);
        keep(job_name_ + "/" + name, task);
    }

    // "@OBJECT" in an argument: the object's tag text.
    std::string with_tag_texts(const std::string& argument) const {
        size_t at = argument.find('@');
        if (at == std::string::npos) return argument;
        char* text = nullptr;
        KDB_tag_to_string(named(argument.substr(at + 1)), &text);
        std::string out = argument.substr(0, at) + (text ? text : "");
        HPA_free(text);
        return out;
    }

    void request(std::istringstream& words) {
        std::string name, provider, service, primary, secondary, argument;
        words >> name >> provider >> service >> primary >> secondary;
        std::vector<std::string> arguments;
        while (words >> argument) arguments.push_back(with_tag_texts(argument));
        std::vector<const char*> texts;
        for (const std::string& a : arguments) texts.push_back(a.c_str());
        tag_t first = named(primary), second = named(secondary), made = NULLTAG;
        if (RQS_create_request(provider.c_str(), service.c_str(), 2, 0, 0, 0, 1, &first, &second,
                               static_cast<int>(texts.size()), texts.data(), "CONVERT", 0, nullptr, nullptr, &made) == 0)
            keep(name, made);
        else
            std::fprintf(stderr, "vlserver: request %s cannot be made\n", name.c_str());
    }

    void lov(std::istringstream& words) {
        std::string name, entry;
        words >> name;
        std::vector<std::string> values, descriptions;
        while (words >> entry) {
            size_t equals = entry.find('=');
            values.push_back(entry.substr(0, equals));
            descriptions.push_back(equals == std::string::npos ? std::string() : entry.substr(equals + 1));
        }
        std::vector<const char*> v, d;
        for (size_t i = 0; i < values.size(); ++i) {
            v.push_back(values[i].c_str());
            d.push_back(descriptions[i].c_str());
        }
        tag_t list = VT_create_lov(name.c_str(), CHV_string_type, static_cast<int>(v.size()), v.data());
        VT_set_lov_descriptions(list, static_cast<int>(d.size()), d.data());
    }

    void status(std::istringstream& words) {
        std::string object, status;
        words >> object >> status;
        if (tag_t o = named(object)) VT_add_release_status(o, status.c_str(), kStatusDate);
    }

    void status_name(std::istringstream& words) {
        std::string status;
        words >> status;
        VT_set_release_status_display_name(status.c_str(), rest(words).c_str());
    }

    void process_template(std::istringstream& words) {
        std::string name, status;
        words >> name >> status;
        VT_define_process_template(name.c_str(), status.empty() ? nullptr : status.c_str());
    }

    void bom_line(std::istringstream& words) {
        std::string name, revision;
        words >> name >> revision;
        tag_t window = NULLTAG;
        if (tag_t r = named(revision)) keep(name, VT_open_window(r, NULLTAG, &window));
    }

    void job(std::istringstream& words) {
        std::string name, target;
        words >> name;
        tag_t root = 0;
        tag_t job = VT_create_job(name.c_str(), &root);
        keep(name, job);
        site_->built.push_back(root);
        if (site_->first_job.empty()) site_->first_job = name;
        site_->root_tasks[name] = root;
        site_->objects[name + "/root"] = root;
        last_job_ = job;
        last_root_ = root;
        job_name_ = name;
        while (words >> target)
            if (tag_t o = named(target)) VT_attach(root, o, 1);
    }

    void attach(std::istringstream& words) {
        int type = 0;
        std::string object;
        words >> type;
        while (words >> object)
            if (tag_t o = named(object)) VT_attach(last_root_, o, type);
    }

    void keyword(std::istringstream& words) {
        std::string keyword;
        words >> keyword;
        VT_set_keyword(last_job_, keyword.c_str(), rest(words).c_str());
    }

    void level(std::istringstream& words) {
        std::string name, reviewer;
        words >> name;
        if (!last_root_ || name.empty()) {
            std::fprintf(stderr, "site file: a level line needs a name and a job line before it\n");
            return;
        }
        tag_t level = VT_create_sub_task(last_root_, name.c_str());
        VT_set_task_type(level, eWKFReviewTask);
        tag_t team = VT_create_sub_task(level, "select-signoff-team");
        tag_t perform = VT_create_sub_task(level, "perform-signoffs");
        VT_set_task_type(team, eWKFSelectSignoffTask);
        VT_set_task_type(perform, eWKFPerformSignoffTask);
        for (tag_t task : {level, team, perform}) site_->built.push_back(task);
        site_->level_tasks[job_name_ + "/" + name] = perform;
        while (words >> reviewer) {
            auto group = user_groups_.find(reviewer);
            tag_t member = group == user_groups_.end() ? 0 : VT_group_member(reviewer.c_str(), group->second.c_str());
            if (member)
                site_->built.push_back(VT_add_signoff(team, member, SIGNOFF_GROUPMEMBER));
            else
                std::fprintf(stderr, "site file: level %s names no site user %s\n", name.c_str(), reviewer.c_str());
        }
    }

    // The revision's view revision of the view type "view", made when first needed.
    tag_t structure_of(const std::string& parent, tag_t revision) {
        auto it = site_->objects.find(parent + ":view");
        if (it != site_->objects.end()) return it->second;
        tag_t view_type = 0;
        OCC_find_view_type("view", &view_type);
        if (!view_type) view_type = VT_define_view_type("view");
        VT_set_default_view_type(view_type);
        tag_t item = 0;
        PRV_ask_value_tag(revision, "items_tag", &item);
        tag_t view = VT_create_bom_view(item, view_type);
        site_->built.push_back(view);
        tag_t bvr = VT_create_bvr(view, revision, true);
        keep(parent + ":view", bvr);
        return bvr;
    }

    void window(std::istringstream& words) {
        std::string name, revision;
        words >> name >> revision;
        tag_t rev = named(revision);
        if (!rev || name.empty()) return;
        tag_t top = VT_open_window(rev, 0, nullptr);
        site_->objects[name] = top;
        for (int i = 0; i < VT_child_line_count(top); ++i)
            site_->objects[name + "." + std::to_string(i + 1)] = VT_child_line(top, i);
    }

    void occurrence(std::istringstream& words) {
        std::string parent, child, seq, quantity;
        words >> parent >> child >> seq >> quantity;
        tag_t p = named(parent), c = named(child);
        if (!p || !c) return;
        tag_t bvr = structure_of(parent, p), item = 0;
        bool precise = true;
        OCC_ask_is_bvr_precise(bvr, &precise);
        if (!precise && child.find('/') != std::string::npos && PRV_ask_value_tag(c, "items_tag", &item) == 0 && item)
            c = item;
        VT_add_occurrence(bvr, c, seq.empty() ? nullptr : seq.c_str(), quantity.c_str());
    }

    void grant(std::istringstream& words) {
        std::string user, privilege, object;
        words >> user >> privilege;
        tag_t u = 0;
        if (URG_find_user(user.c_str(), &u) != 0 || !u) {
            std::fprintf(stderr, "site file: grant names no site user %s\n", user.c_str());
            return;
        }
        while (words >> object)
            if (tag_t o = named(object)) VT_grant_privilege(o, u, privilege.c_str());
    }

    void site(std::istringstream& words) {
        int id = 0;
        std::string name, mark;
        words >> id >> name >> mark;
        VT_define_site(id, name.c_str());
        if (mark == "default") VT_set_default_pbx(id);
        if (mark == "local") VT_set_local_site(id);
    }

    void rule(std::istringstream& words) {
        std::string kind;
        words >> kind;
        std::string name = rest(words);
        if (name.empty()) return;
        keep(name, VT_define_revision_rule(name.c_str(), kind == "released" ? VT_RULE_LATEST_RELEASED
                                                                             : VT_RULE_LATEST_WORKING));
    }

    void imprecise(std::istringstream& words) {
        std::string parent;
        words >> parent;
        if (tag_t p = named(parent)) VT_set_prop_logical(structure_of(parent, p), "is_precise", false);
    }

    struct Failure {
        std::string function;
        long nth = 0;
        int status = 0;
    };

    VT_site* site_;
    std::vector<Line>* lines_;
    std::vector<Failure> failures_;  // set once the whole file is read
    tag_t last_job_ = 0;
    tag_t last_root_ = 0;
    std::string job_name_;                             // of the last job line
    std::map<std::string, std::string> user_groups_;  // each user's group as its line gave it
    std::map<std::string, std::vector<std::string>> preferences_;
    std::vector<std::string> preference_order_;
};

}  // namespace

bool seed(const char* path, VT_site* site, std::vector<Line>* lines) {
    std::ifstream in(path);
    if (!in) return false;
    Seeder seeder(site, lines);
    for (std::string line; std::getline(in, line);) seeder.line(line);
    seeder.finish();
    return true;
}

}  // namespace vstub::site

bool VT_seed_site(const char* path, VT_site* site) {
    std::vector<vstub::site::Line> lines;
    return path && site && vstub::site::seed(path, site, &lines);
}

std::string VT_password_line(const char* user_id, const char* password) {
    std::string id = user_id ? user_id : "";
    return "password " + id + " " + vstub::password_digest(id, password ? password : "");
}
