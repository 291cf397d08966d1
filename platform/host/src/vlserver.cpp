// vlserver: the stand-in server. Loads the site customization library (libjolv
// unless another is named), runs its registration entry point and lists what it registered.
#include <velmora/vlhost.h>

#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : "libjolv";
    void* library = VLH_load_library(name);
    if (!library) {
        std::fprintf(stderr, "vlserver: can't load %s: %s\n", name, dlerror());
        return 1;
    }
    int rc = VLH_register_callbacks(library);
    if (rc == VLH_NOT_REGISTERED) {
        std::fprintf(stderr, "vlserver: %s has no libjolv_register_callbacks\n", name);
        return 1;
    }
    std::printf("vlserver: %s registered (status %d)\n", name, rc);
    VLH_list_registrations(stdout);
    return rc == 0 ? 0 : 2;
}
