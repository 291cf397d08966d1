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

// Decision D-PF-540: the new site file is closed and removed on every path but its rename into place, also
// when a line of it cannot be built.
class FreshSiteFile {
public:
    // Made beside the site file, readable by its owner only (mkstemp's mode 0600).
    explicit FreshSiteFile(const std::string& site) : name_(site + ".XXXXXX") {
        const int fd = mkstemp(name_.data());
        if (fd < 0) return;
        made_ = true;
        file_ = fdopen(fd, "w");
        if (!file_) ::close(fd);
    }
    FreshSiteFile(const FreshSiteFile&) = delete;
    FreshSiteFile& operator=(const FreshSiteFile&) = delete;
    ~FreshSiteFile() {
        if (file_) std::fclose(file_);
        if (made_) unlink(name_.c_str());
    }

    FILE* file() const { return file_; }
    bool close() {
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed;
    }
    // Renamed over the site file; it is no longer removed.
    bool put_in_place(const std::string& site) {
        if (std::rename(name_.c_str(), site.c_str()) != 0) return false;
        made_ = false;
        return true;
    }

private:
    std::string name_;
    bool made_ = false;
    FILE* file_ = nullptr;
};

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
    FreshSiteFile fresh(b.path);
    if (!fresh.file()) return fail(515183);
    // A line that cannot be built (no memory for it) leaves the call through its guard: the fresh file is
    // closed and removed on the way, the old site stays.
    bool written = write_lines(fresh.file(), b.lines);
    written = fresh.close() && written;
    if (!written || !fresh.put_in_place(b.path)) return fail(515183);
    return 0;
}

}  // namespace vstub::site
