// A program the job-file tests start: writes its argument vector (each argument ended by a NUL byte,
// argv[0] first) into the file JOLV_TEST_ARGV_FILE names and ends with the exit code JOLV_TEST_EXIT_CODE
// gives (0 when unset).
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* path = std::getenv("JOLV_TEST_ARGV_FILE");
    if (path && *path) {
        FILE* f = std::fopen(path, "wb");
        if (!f) return 99;
        for (int i = 0; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
        std::fclose(f);
    }
    const char* code = std::getenv("JOLV_TEST_EXIT_CODE");
    return code ? std::atoi(code) : 0;
}
