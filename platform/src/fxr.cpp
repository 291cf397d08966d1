// FXR: file objects over the stand-in's file store, their export, and text
// files written line by line.
#include "dsk_model.hpp"
#include "file_store.hpp"
#include "object_model.hpp"

#include <velmora/fxr.h>
#include <velmora/hpa.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

struct FXR_text_file_s {
    std::FILE* stream;
};

namespace vstub {
namespace files {
namespace {

namespace fs = std::filesystem;

constexpr int kTagInvalidCode = 515146;
constexpr int kArgumentCode = 33080;
constexpr int kTooLongCode = 2010;

struct FileStore {
    std::string dir;                       // the directory in use, empty until needed
    bool made_here = false;                // made by the stand-in (removed at the end)
    std::map<tag_t, std::string> stored;   // file object -> stored path
    std::map<tag_t, std::string> sources;  // file object -> the path it was imported from
    std::set<FXR_text_file_s*> open_files;

    ~FileStore() {
        drop_files();
        if (made_here && !dir.empty()) {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    }
    // Removes the stored copies and closes the text files left open.
    void drop_files() {
        std::error_code ec;
        for (auto& entry : stored) fs::remove_all(fs::path(entry.second).parent_path(), ec);
        stored.clear();
        sources.clear();
        for (FXR_text_file_s* f : open_files) {
            std::fclose(f->stream);
            delete f;
        }
        open_files.clear();
    }
};

FileStore& file_store() {
    static FileStore s;
    return s;
}

bool reset_registered = [] {
    on_reset([] { file_store().drop_files(); });
    return true;
}();

std::string temporary_dir() {
    for (const char* name : {"VL_TMP_DIR", "TEMP", "TMP"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return "/tmp";
}

// The directory of one file object in the store, made when missing.
std::string object_dir(tag_t file) {
    std::string dir = store_dir() + "/" + std::to_string(file);
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

bool copy_stream(int from, int to) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(to, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return false;
            done += w;
        }
    }
}

// Opens a regular file for reading; -1 otherwise.
int open_regular(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Copies source to a target that must not exist yet; 0, FXR_file_exists or the read/write code.
int copy_to_new(const std::string& source, const std::string& target) {
    int in = open_regular(source);
    if (in < 0) return FXR_file_not_readable;
    // Decision D-PF-054: the export makes its target exclusively, no link followed: an existing path answers 515181.
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return err == EEXIST ? FXR_file_exists : FXR_file_not_writable;
    }
    bool ok = copy_stream(in, out);
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) {
        ::unlink(target.c_str());
        return FXR_file_not_writable;
    }
    return 0;
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const std::string& store_dir() {
    FileStore& s = file_store();
    if (s.dir.empty()) {
        // Decision D-PF-190: the folder's name carries the process id before its random part
        std::string tmpl = temporary_dir() + "/velmora_files." + std::to_string(::getpid()) + "XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) {
            s.dir = buf.data();
            s.made_here = true;
        }
    }
    return s.dir;
}

void set_store_dir(const std::string& path) {
    FileStore& s = file_store();
    s.drop_files();
    if (s.made_here && !s.dir.empty()) {
        std::error_code ec;
        fs::remove_all(s.dir, ec);
    }
    s.dir = path;
    s.made_here = false;
}

// Removes the file object's copy and its folder from the store, if one is recorded (nothing thrown).
static void drop_copy(tag_t file) noexcept {
    auto& stored = file_store().stored;
    auto it = stored.find(file);
    if (it == stored.end()) return;
    ::unlink(it->second.c_str());
    try {
        ::rmdir(fs::path(it->second).parent_path().c_str());
    } catch (...) {
    }
    stored.erase(it);
}

// The copy is recorded before it is made, so that the store's removal finds it also when the call goes no
// further for want of memory.
int keep_copy(const std::string& source, const std::string& original_name, tag_t file) {
    const std::string dir = store_dir() + "/" + std::to_string(file);
    const std::string target = dir + "/" + original_name;
    auto& stored = file_store().stored;
    const auto recorded = stored.insert_or_assign(file, target).first;
    ::mkdir(dir.c_str(), 0700);
    if (int rc = copy_to_new(source, target)) {
        ::rmdir(dir.c_str());
        stored.erase(recorded);
        return rc;
    }
    return 0;
}

std::string keep_content(const std::string& content, const std::string& original_name, tag_t file) {
    std::string stored_name = original_name;  // the store keeps the file inside the object's folder
    for (char& c : stored_name)
        if (c == '/') c = '_';
    std::string target = object_dir(file) + "/" + stored_name;
    std::FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) return std::string();
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    if (std::fclose(f) != 0 || !ok) return std::string();
    file_store().stored[file] = target;
    return target;
}

std::string stored_path(tag_t file) {
    auto& stored = file_store().stored;
    auto it = stored.find(file);
    return it == stored.end() ? std::string() : it->second;
}

std::string source_path(tag_t file) {
    auto& sources = file_store().sources;
    auto it = sources.find(file);
    return it == sources.end() ? std::string() : it->second;
}

Object* find_file(tag_t tag) {
    Object* o = find_object(tag);
    return o && class_is_a(o->class_name, kFileClass) ? o : nullptr;
}

Object& create_file_object(const std::string& original_name, int file_type) {
    dsk::ensure_class(kFileClass, "");
    Object& o = create_object(kFileClass, kFileClass);
    // Decision D-PF-192: a file object whose values find no memory is not kept, and is locked only when made whole
    try {
        o.props[kOriginalNameProp] = Value::of_string(original_name);
        o.props[kFileTypeProp] = Value::of_int(file_type);
    } catch (const std::bad_alloc&) {
        erase_object(o.tag);
        throw;
    }
    o.lock = LockHolder::ThisSession;
    return o;
}

// Codes of the file calls, for the checks below.
namespace {
bool valid_file_type(int type) { return type == 0 || type == FXR_text_file || type == FXR_binary_file; }
bool is_open(FXR_text_file_t f) { return f && file_store().open_files.count(f) > 0; }
}  // namespace

int import_file(const char* os_path, const char* new_name, int file_type, tag_t* file) {
    if (!os_path || !file || !valid_file_type(file_type)) return fail(kArgumentCode);
    std::string name = new_name ? std::string(new_name) : base_name(os_path);
    // Decision D-PF-053: a new name holding "/" or being "." or ".." is refused.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return fail(kArgumentCode);
    if (name.size() > FXR_NAME_SIZE) return fail(kTooLongCode);
    int probe = open_regular(os_path);
    if (probe < 0) return fail(FXR_file_not_readable);
    ::close(probe);
    if (store_dir().empty()) return fail(FXR_file_not_writable);
    // Decision D-PF-192: an import that finds no memory answers HPA_ERR_NO_MEMORY and keeps nothing of the file
    tag_t made = NULLTAG;
    try {
        made = create_file_object(name, file_type).tag;
        auto& sources = file_store().sources;
        // before the copy: nothing can fail after it
        const auto source = sources.insert_or_assign(made, os_path).first;
        if (int rc = keep_copy(os_path, name, made)) {
            sources.erase(source);
            erase_object(made);
            return fail(rc);
        }
    } catch (const std::bad_alloc&) {
        if (made) {
            file_store().sources.erase(made);
            drop_copy(made);
            erase_object(made);
        }
        return fail(HPA_ERR_NO_MEMORY);
    }
    *file = made;
    return 0;
}

int export_file(tag_t file, const char* os_path) {
    if (!find_file(file)) return fail(kTagInvalidCode);
    if (!os_path) return fail(kArgumentCode);
    std::string source = stored_path(file);
    if (source.empty()) return fail(FXR_file_not_readable);
    if (int rc = copy_to_new(source, os_path)) return fail(rc);
    return 0;
}

int open_text_file(const char* os_path, FXR_text_file_t* file) {
    if (!os_path || !file) return fail(kArgumentCode);
    std::FILE* stream = std::fopen(os_path, "w");
    if (!stream) return fail(FXR_file_not_writable);
    FXR_text_file_s* f = new FXR_text_file_s{stream};
    file_store().open_files.insert(f);
    *file = f;
    return 0;
}

int write_line(FXR_text_file_t file, const char* line) {
    if (!is_open(file) || !line) return fail(kArgumentCode);
    if (std::fputs(line, file->stream) < 0 || std::fputc('\n', file->stream) == EOF) return fail(FXR_file_not_writable);
    return 0;
}

int close_text_file(FXR_text_file_t file) {
    if (!is_open(file)) return fail(kArgumentCode);
    file_store().open_files.erase(file);
    int rc = std::fclose(file->stream);
    delete file;
    return rc == 0 ? 0 : fail(FXR_file_not_writable);
}

int open_text_file_count() { return static_cast<int>(file_store().open_files.size()); }

}  // namespace files
}  // namespace vstub

using namespace vstub;

namespace {

// The original name of a file object: needs its lock when saved, a name of at most FXR_NAME_SIZE characters.
int set_original_name(tag_t file, const char* name) {
    Object* f = files::find_file(file);
    if (!f) return fail(files::kTagInvalidCode);
    if (int rc = check_changeable(*f)) return rc;
    if (!name || !*name) return fail(files::kArgumentCode);
    if (std::strlen(name) > FXR_NAME_SIZE) return fail(files::kTooLongCode);
    f->props[files::kOriginalNameProp] = Value::of_string(name);
    return 0;
}
}  // namespace

extern "C" {

int FXR_import_file(const char* os_path, const char* new_name, int file_type, tag_t* file,
                    FXR_descriptor_t* descriptor) VL_CALL {
    if (descriptor) *descriptor = nullptr;
    try {
        if (int rc = enter(__func__)) return rc;
        return files::import_file(os_path, new_name, file_type, file);
    } catch (const std::bad_alloc&) {  // Decision D-PF-192: before anything of the file was made
        return fail(HPA_ERR_NO_MEMORY);
    }
} VL_CALL_STATUS

int FXR_export_file(tag_t file, const char* os_path) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return files::export_file(file, os_path);
} VL_CALL_STATUS

int FXR_ask_original_file_name(tag_t file, char name[FXR_NAME_SIZE + 1]) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* f = files::find_file(file);
    if (!f) return fail(files::kTagInvalidCode);
    if (!name) return fail(files::kArgumentCode);
    std::string text = prop_string(*f, files::kOriginalNameProp);
    size_t n = std::min(text.size(), static_cast<size_t>(FXR_NAME_SIZE));
    std::memcpy(name, text.data(), n);
    name[n] = '\0';
    return 0;
} VL_CALL_STATUS

int FXR_set_original_file_name2(tag_t file, const char* name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return set_original_name(file, name);
} VL_CALL_STATUS

int FXR_set_original_file_name(tag_t file, const char* name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return set_original_name(file, name);
} VL_CALL_STATUS


int FXR_open_text_file(const char* os_path, FXR_text_file_t* file) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return files::open_text_file(os_path, file);
} VL_CALL_STATUS

int FXR_write_file_line(FXR_text_file_t file, const char* line) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return files::write_line(file, line);
} VL_CALL_STATUS

int FXR_close_text_file(FXR_text_file_t file) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return files::close_text_file(file);
} VL_CALL_STATUS

}  // extern "C"
