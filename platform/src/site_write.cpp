// The batch process's site file: seeded once at the platform start (QDK__initialise_vl with VL_SITE) and
// written back when the process leaves through QDK_exit_module or KDB_exit_module, so that the next run on
// the site sees what this one changed. The new file is made beside the old one, readable by its owner
// only, and renamed over it: a reader sees the old site or the new one, never half of one.
#include "site_file.hpp"

#include "dsk_model.hpp"
#include "fsx_model.hpp"
#include "object_model.hpp"

#include <cstdio>
#include <unistd.h>

namespace vstub::site {
namespace {

struct BatchSite {
    std::string path;  // empty: the process has no site file
    VT_site names;
    std::vector<Line> lines;
};

BatchSite& batch() {
    static BatchSite* b = [] {
        auto* fresh = new BatchSite();
        on_reset([] { batch() = BatchSite(); });
        return fresh;
    }();
    return *b;
}

bool write_lines(FILE* f, const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        std::string text = line.now ? line.now() : line.text;
        if (line.now && text.empty()) continue;
        if (std::fputs(text.c_str(), f) == EOF || std::fputc('\n', f) == EOF) return false;
    }
    return std::fflush(f) == 0 && fsync(fileno(f)) == 0;
}

}  // namespace

// The word as the site reader reads it back: between quotes when it is empty or holds white space of any
// kind (the reader splits at tabs too).
std::string quoted(const std::string& word) {
    return word.find_first_of(" \t\v\f\r") == std::string::npos && !word.empty() ? word : "\"" + word + "\"";
}

std::string dataset_line_now(const std::string& item, const std::string& rev, tag_t dataset) {
    const Object* ds = find_object(dataset);
    if (!ds) return std::string();
    int versions = 0;
    for (tag_t v : dsk::versions_of(*ds))
        if (find_object(v)) ++versions;
    return "dataset " + item + " " + rev + " " + quoted(prop_string(*ds, "object_name")) + " " + ds->type_name + " " +
           std::to_string(versions);
}

std::string volume_lines_now(tag_t volume) {
    const fsx::Volume* v = fsx::find_volume(volume);
    if (!v) return std::string();
    std::string lines = "volume " + quoted(v->name) + " " + quoted(v->node) + " " + fsx::kind_text(v->kind) + " " +
                        quoted(v->paths[FSX_machine_unix]) + " " + quoted(v->paths[FSX_machine_windows]);
    for (tag_t accessor : v->access) {
        if (const UserDef* u = find_user(accessor)) lines += "\naccess " + quoted(v->name) + " USER " + quoted(u->id);
        else if (const GroupDef* g = find_group(accessor)) lines += "\naccess " + quoted(v->name) + " GROUP " + quoted(g->name);
    }
    return lines;
}

bool seed_batch_site(const char* path) {
    BatchSite& b = batch();
    b = BatchSite();
    if (!seed(path, &b.names, &b.lines)) return false;
    b.path = path;
    return true;
}

int write_back_batch_site() {
    BatchSite& b = batch();
    if (b.path.empty()) return 0;
    std::string fresh = b.path + ".XXXXXX";
    int fd = mkstemp(fresh.data());  // made with the mode 0600
    if (fd < 0) return fail(515183);
    FILE* f = fdopen(fd, "w");
    if (!f) {
        close(fd);
        unlink(fresh.c_str());
        return fail(515183);
    }
    bool written = write_lines(f, b.lines);
    written = std::fclose(f) == 0 && written;
    if (!written || std::rename(fresh.c_str(), b.path.c_str()) != 0) {
        unlink(fresh.c_str());
        return fail(515183);
    }
    return 0;
}

}  // namespace vstub::site
