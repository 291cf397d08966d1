// What the server lets a client of the job-file call do: write below the configured destination roots,
// and start only the programs the server lists; the start itself, without a shell.
#pragma once
#include <string>
#include <vector>

namespace jolv_se {
namespace crj {

// The path with empty and "." parts dropped and links resolved in the part of it that exists; empty
// when it is not absolute, holds a ".." part or names a link that leads nowhere.
std::string normalised_path(const std::string& path);

// The values of JOLV_CRJ_DESTINATION_ROOTS; the status of the preference read (no values then).
int configured_roots(std::vector<std::string>* roots);

// Whether the destination (absolute, after the %NAME% expansion) is one of the roots or lies below one.
// *checked receives the normalised path (empty when refused).
void destination_within(const std::string& destination, const std::vector<std::string>& roots, bool* allowed,
                        std::string* checked);

// Whether the program text starts nothing at all: empty, "none" or a single blank.
bool starts_nothing(const char* program);

// Whether the program is one of the values of JOLV_CRJ_PROGRAMS (compared exactly; values that are
// neither absolute paths nor bare names never match). The status of the preference read.
int program_listed(const char* program, bool* listed);

// Starts the program (a bare name on the PATH) with the one argument, no shell between, and waits for
// it to end; its exit code is not looked at. False when it could not be started.
bool run_program(const std::string& program, const std::string& argument);

}  // namespace crj
}  // namespace jolv_se
