// The archiver stand-in: "7zr a <archive> <folder>" over libarchive's 7z reader and writer.
#include <l7z.h>

#include <archive.h>
#include <archive_entry.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kDone = 0;
constexpr int kNotServed = 1;
constexpr int kFailed = 2;

// One archive member held whole in memory. Collected folders have a path ending in "/" and no
// data, and merged compares paths as exact text.
struct Entry {
    std::string path;
    bool directory = false;
    mode_t perm = 0644;
    std::string data;
};

bool read_whole_file(const std::string& path, std::string* data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The folder's entries under its own name, parents before children, names in byte order.
bool collect_folder(const std::string& os_path, const std::string& name, std::vector<Entry>* out) {
    // lstat looks at a link itself and not at its target, so a link falls through to the
    // regular-file test below and is left out; following it could recurse without end when it
    // points to a parent folder.
    struct stat st{};
    if (lstat(os_path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        // The folder goes in before its children, which lets add_folder check added[0] to learn
        // whether the path was a folder. For "/tmp/out" holding a/b.txt, the list becomes "out/",
        // "out/a/", "out/a/b.txt". The mask 07777 keeps the permission bits and drops the file
        // type.
        out->push_back({name + "/", true, st.st_mode & 07777, {}});
        DIR* dir = opendir(os_path.c_str());
        if (!dir) return false;
        std::vector<std::string> children;
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) children.push_back(e->d_name);
        // Closed before the recursion, so nested folders do not each hold a directory handle open.
        closedir(dir);
        std::sort(children.begin(), children.end());
        for (const std::string& child : children)
            if (!collect_folder(os_path + "/" + child, name + "/" + child, out)) return false;
        return true;
    }
    if (!S_ISREG(st.st_mode)) return true;  // links and devices are not archived
    Entry file{name, false, st.st_mode & 07777, {}};
    if (!read_whole_file(os_path, &file.data)) return false;
    out->push_back(std::move(file));
    return true;
}

bool read_archive(const std::string& path, std::vector<Entry>* out) {
    archive* a = archive_read_new();
    archive_read_support_format_7zip(a);
    bool ok = archive_read_open_filename(a, path.c_str(), 16384) == ARCHIVE_OK;
    archive_entry* entry = nullptr;
    int rc = ARCHIVE_OK;
    while (ok && (rc = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
        Entry e;
        e.path = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        e.directory = archive_entry_filetype(entry) == AE_IFDIR;
        e.perm = archive_entry_perm(entry);
        char buffer[16384];
        la_ssize_t n;
        while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) e.data.append(buffer, static_cast<size_t>(n));
        // archive_read_data gives 0 at the end of an entry and a negative value on error; clearing
        // ok also ends the outer loop before another header is read.
        if (n < 0) ok = false;
        out->push_back(std::move(e));
    }
    // ARCHIVE_EOF is the normal end of the loop. ARCHIVE_OK remains here when the open or a data
    // read failed, and ok is already false then; any other code, a warning included, fails the
    // read.
    if (rc != ARCHIVE_EOF && rc != ARCHIVE_OK) ok = false;
    archive_read_free(a);
    return ok;
}

// Writes the entries in the order given and stops at the first failure. The descriptor stays open,
// since libarchive does not close one handed to archive_write_open_fd; add_folder closes it.
bool write_archive(int fd, const std::vector<Entry>& entries) {
    archive* a = archive_write_new();
    bool ok = archive_write_set_format_7zip(a) == ARCHIVE_OK && archive_write_open_fd(a, fd) == ARCHIVE_OK;
    for (size_t i = 0; ok && i < entries.size(); ++i) {
        const Entry& e = entries[i];
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_filetype(entry, e.directory ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, e.perm);
        // The size belongs to the header, so it must be set before archive_write_header.
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        if (ok && !e.data.empty())
            ok = archive_write_data(a, e.data.data(), e.data.size()) == static_cast<la_ssize_t>(e.data.size());
        archive_entry_free(entry);
    }
    // The 7z format puts its index at the end, so output is still written during the close and its
    // result counts as much as those of the entries.
    if (archive_write_close(a) != ARCHIVE_OK) ok = false;
    archive_write_free(a);
    return ok;
}

// The entries of the old archive that the folder does not replace, then the folder's.
std::vector<Entry> merged(std::vector<Entry> old_entries, const std::vector<Entry>& added) {
    std::vector<Entry> result;
    for (Entry& e : old_entries) {
        // A file since deleted from the folder has no counterpart in added, so its old entry stays
        // in the archive.
        bool replaced = std::any_of(added.begin(), added.end(), [&](const Entry& n) { return n.path == e.path; });
        if (!replaced) result.push_back(std::move(e));
    }
    result.insert(result.end(), added.begin(), added.end());
    return result;
}

// "/tmp/out//" gives "out". "/" keeps its one slash in the loop and then gives an empty name,
// which add_folder refuses.
std::string folder_name(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    size_t slash = folder.rfind('/');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

// Writes beside the archive and renames over it, so a failure leaves the old one whole.
int add_folder(const std::string& archive_path, const std::string& folder) {
    std::vector<Entry> added;
    const std::string name = folder_name(folder);
    // The order matters: the name is checked before the disk is read, and added[0] is looked at
    // once the list is known to have an entry. A link leaves the list empty and a plain file gives
    // a first entry that is no directory, so both fail.
    if (name.empty() || name == "/" || !collect_folder(folder, name, &added) || added.empty() || !added[0].directory)
        return kFailed;
    std::vector<Entry> old_entries;
    struct stat st{};
    // When stat finds no archive, old_entries stays empty and a new archive is made; one that
    // exists but cannot be read stops the call before anything is written.
    if (stat(archive_path.c_str(), &st) == 0 && !read_archive(archive_path, &old_entries)) return kFailed;
    // The temporary file shares the archive's folder, and so its file system, which rename needs.
    // mkstemp overwrites the six X characters in place, hence the writable, null-terminated copy.
    std::string temp = archive_path + ".XXXXXX";
    std::vector<char> temp_name(temp.begin(), temp.end());
    temp_name.push_back('\0');
    int fd = mkstemp(temp_name.data());
    if (fd < 0) return kFailed;
    bool ok = write_archive(fd, merged(std::move(old_entries), added));
    // A delayed write error may show up at close, so this comes before the rename that replaces
    // the old archive.
    if (close(fd) != 0) ok = false;
    if (ok && std::rename(temp_name.data(), archive_path.c_str()) == 0) return kDone;
    unlink(temp_name.data());
    return kFailed;
}

}  // namespace

extern "C" int l7z_command(int argc, const char* const* argv) {
    if (argc != 4 || !argv || !argv[1] || !argv[2] || !argv[3] || std::strcmp(argv[1], "a") != 0 || !*argv[2] ||
        !*argv[3])
        return kNotServed;
    // Exceptions, such as running out of memory while files are loaded, must not cross the C
    // interface, so they become a status.
    try {
        return add_folder(argv[2], argv[3]);
    } catch (...) {
        return kFailed;
    }
}
