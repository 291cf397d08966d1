// Handler tests on a disk that fails under the writers (tests/support/full_disk.hpp): the handlers' own
// files go to a folder of the test (VL_TMP_DIR), a small file system of its own where root can mount one,
// while the suite's log stays where the capture put it.
//   - fill_disk() makes that file system full (a real "No space left on device"); false (the test then
//     skips with small_.skip_reason()) where none could be mounted; free_disk() gives the room back.
//   - jolvtest::FileSizeLimit around the call makes every file beyond a size fail ("File too large"),
//     for every user; it hits the log file too, whose lines then go to the console: logged() reads both.
//   - call_action_with() / call_rule_with() call a handler as the server does with arguments made at run
//     time, what it prints going through a pipe (the fixture's capture is a file, which the limit cuts);
//     console() does the same around any call.
#pragma once
#include <jolv/jolv_log.h>

#include <velmora/dgn.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "full_disk.hpp"
#include "handler_fixture.hpp"

namespace jolvtest {

constexpr const char* kNoSpace = "No space left on device";
constexpr const char* kTooLarge = "File too large";

// Base is HandlerTest or a fixture derived from it.
template <class Base = HandlerTest>
class FailingDiskTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        JOLV_TRACE("fixture ready\n");  // the log file is open before the temporary folder moves
        setenv("VL_TMP_DIR", tmp().c_str(), 1);
    }
    void TearDown() override {
        small_.free();
        unsetenv("VL_TMP_DIR");
        Base::TearDown();
    }
    // Where the handlers write their temporary files.
    const std::string& tmp() const { return small_.available() ? small_.path() : plain_.path(); }
    const std::string& no_full_disk_reason() const { return small_.skip_reason(); }
    bool fill_disk() {
        if (!small_.available()) return false;
        small_.fill();
        return true;
    }
    // Gives the room of a full disk back.
    void free_disk() { small_.free(); }
    // An action or rule handler called as the server calls it, with arguments made at run time; what it
    // prints goes through a pipe, which a file-size limit does not cut (the capture of the handler fixture
    // is a file). The server is started first, once every handler is bound.
    int call_action_with(const char* handler, const std::vector<std::string>& words) {
        start();
        ArgList list(words);
        return console([&] { return VLH_call_action_handler(handler, {this->root, Base::kCompleteAction, list.get()}); });
    }
    WKF_decision_t call_rule_with(const char* handler, const std::vector<std::string>& words, int proposedAction = 0) {
        start();
        ArgList list(words);
        int registered = 0;
        return console([&] {
            return VLH_call_rule_handler(handler, {this->root, proposedAction, list.get(), NULLTAG}, &registered);
        });
    }
    // Runs the call with standard output in a pipe, kept for logged().
    template <class Call>
    auto console(Call call) {
        StdoutPipe out;
        auto result = call();
        console_ += out.finish();
        return result;
    }
    // What the log file took and what went to the console instead.
    std::string logged() const { return this->log() + this->printed() + console_; }
    // Whether the error line of a file not written whole names a file whose path holds `name` and the reason.
    ::testing::AssertionResult names_unwritten(const std::string& name, const std::string& reason) const {
        const std::string text = logged();
        const std::regex line("ERROR: The file [^\n]*" + quoted(name) + "[^\n]* could not be written: " + quoted(reason));
        if (std::regex_search(text, line)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no line naming " << name << " with \"" << reason << "\" in:\n" << text;
    }

private:
    // Standard output into a pipe while it lives, drained by a thread of its own.
    class StdoutPipe {
    public:
        StdoutPipe() {
            std::fflush(stdout);
            if (pipe(fds_) != 0) return;
            saved_ = dup(STDOUT_FILENO);
            dup2(fds_[1], STDOUT_FILENO);
            close(fds_[1]);
            reader_ = std::thread([this] {
                char block[4096];
                for (ssize_t n; (n = read(fds_[0], block, sizeof block)) > 0;) text_.append(block, static_cast<size_t>(n));
            });
        }
        StdoutPipe(const StdoutPipe&) = delete;
        StdoutPipe& operator=(const StdoutPipe&) = delete;
        ~StdoutPipe() { finish(); }
        std::string finish() {
            if (saved_ < 0) return text_;
            std::fflush(stdout);
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
            saved_ = -1;
            reader_.join();
            close(fds_[0]);
            return text_;
        }

    private:
        int fds_[2] = {-1, -1};
        int saved_ = -1;
        std::thread reader_;
        std::string text_;
    };
    void start() {
        if (started_) return;
        started_ = true;
        this->call_rule("JOLV-not-bound", {});  // loads the suite as the server does
        DGN_clear_errors();
    }
    static std::string quoted(const std::string& text) {
        static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
        return std::regex_replace(text, special, R"(\$&)");
    }
    std::string console_;
    bool started_ = false;
    TempDir plain_;
    SmallFileSystem small_{plain_.path(), 256};
};

}  // namespace jolvtest
