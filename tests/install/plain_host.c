/* A host program built without sanitizers, as a server is: it loads each library named on its command line
 * with every symbol bound at once, and says which one did not load and why. */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv) {
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        void* library = dlopen(argv[i], RTLD_NOW | RTLD_GLOBAL);
        if (library == NULL) {
            const char* why = dlerror();
            fprintf(stderr, "%s did not load: %s\n", argv[i], why ? why : "no reason given");
            failed = 1;
        } else {
            printf("loaded %s\n", argv[i]);
        }
    }
    return failed;
}
