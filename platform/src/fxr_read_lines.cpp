// FXR: reading the stored file of a file object line by line through a descriptor.
#include "file_store.hpp"

#include <velmora/fxr.h>
#include <velmora/testing_datasets.h>

#include <cstdio>
#include <set>

struct FXR_descriptor_s {
    tag_t file;
    std::FILE* stream;  // null until opened
};

namespace vstub {
namespace files {
namespace {

constexpr int kArgumentCode = 33080;
constexpr int kTagInvalidCode = 515146;
constexpr int kEndOfFileOther = 1104;  // the platform's second answer at the end of a file

void close_and_delete(FXR_descriptor_s* d) {
    if (d->stream) std::fclose(d->stream);
    delete d;
}

// The descriptors handed out and not yet closed; those left at the end of the process are closed then.
struct Descriptors {
    std::set<FXR_descriptor_s*> live;
    ~Descriptors() {
        for (FXR_descriptor_s* d : live) close_and_delete(d);
    }
};

std::set<FXR_descriptor_s*>& descriptors() {
    static Descriptors d;
    return d.live;
}

void release(FXR_descriptor_s* d) {
    descriptors().erase(d);
    close_and_delete(d);
}

// Decision D-PF-661: the file objects whose end the read answers with 1104 in place of FXR_end_of_file
std::set<tag_t>& files_ending_with_1104() {
    static std::set<tag_t>* files = new std::set<tag_t>();
    return *files;
}

bool reset_registered = [] {
    on_reset([] {
        while (!descriptors().empty()) release(*descriptors().begin());
        files_ending_with_1104().clear();
    });
    return true;
}();

bool is_live(FXR_descriptor_t d) { return d && descriptors().count(d) > 0; }

// One line into the buffer (at most size - 1 characters, its line end kept); 0, or FXR_end_of_file
// when the file holds nothing behind what was read.
int read_line(std::FILE* stream, int size, char* line) {
    int n = 0;
    int c = 0;
    while (n < size - 1 && (c = std::fgetc(stream)) != EOF) {
        line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[n] = '\0';
    if (std::ferror(stream)) return FXR_file_not_readable;
    c = std::fgetc(stream);
    if (c == EOF) return std::ferror(stream) ? FXR_file_not_readable : FXR_end_of_file;
    std::ungetc(c, stream);
    return 0;
}

}  // namespace
}  // namespace files
}  // namespace vstub

using namespace vstub;

extern "C" {

int FXR_ask_file_descriptor(tag_t file, FXR_descriptor_t* descriptor) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!descriptor) return fail(files::kArgumentCode);
    *descriptor = nullptr;
    if (!files::find_file(file)) return fail(files::kTagInvalidCode);
    auto* d = new FXR_descriptor_s{file, nullptr};
    files::descriptors().insert(d);
    *descriptor = d;
    return 0;
} VL_CALL_STATUS

int FXR_open_file(FXR_descriptor_t descriptor, int mode) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!files::is_live(descriptor) || descriptor->stream || mode != FXR_read_only) return fail(files::kArgumentCode);
    const std::string path = files::stored_path(descriptor->file);
    descriptor->stream = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    return descriptor->stream ? 0 : fail(FXR_file_not_readable);
} VL_CALL_STATUS

int FXR_read_file_line(FXR_descriptor_t descriptor, int size, char* line) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!files::is_live(descriptor) || !descriptor->stream || !line || size < 2) return fail(files::kArgumentCode);
    int rc = files::read_line(descriptor->stream, size, line);
    if (rc == FXR_end_of_file && files::files_ending_with_1104().count(descriptor->file)) rc = files::kEndOfFileOther;
    return rc ? fail(rc) : 0;
} VL_CALL_STATUS

int FXR_close_file(FXR_descriptor_t descriptor) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!files::is_live(descriptor)) return fail(files::kArgumentCode);
    files::release(descriptor);
    return 0;
} VL_CALL_STATUS

int VT_file_descriptor_count(void) { return static_cast<int>(files::descriptors().size()); }

void VT_set_file_end_answer(tag_t file, int code) {
    if (code == files::kEndOfFileOther) {
        files::files_ending_with_1104().insert(file);
    } else if (code == FXR_end_of_file) {
        files::files_ending_with_1104().erase(file);
    }
}

}  // extern "C"
