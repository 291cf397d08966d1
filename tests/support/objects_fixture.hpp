// A fixture for toolkit tests on the stand-in's objects: a fresh store with the
// standard model, the trace going to a log file of its own, and a check that
// every HPA block handed out was released.
#pragma once
#include <jolv/jolv_log.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_env.hpp"

namespace jolvtest {

class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clear_jolv_environment();
        setenv("TEMP", dir_.path().c_str(), 1);
        JOLV_SetLogLevel(1);
        JOLV_SetLogLevelStdOut(7);
        VT_reset();
        VT_define_standard_model();
        live_ = VT_live_hpa_blocks();
    }
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), live_) << "HPA blocks left behind"; }

    std::string log() const {
        const char* path = JOLV_GetLogFilePath();
        return path ? read_file(path) : std::string();
    }
    // How often the text stands in the log.
    int count_in_log(const std::string& text) const {
        std::string all = log();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    static std::vector<tag_t> take(int n, tag_t* tags) {
        std::vector<tag_t> v(tags, tags + (tags ? n : 0));
        HPA_free(tags);
        return v;
    }
    static std::vector<std::string> take_texts(int n, char** texts) {
        std::vector<std::string> v;
        for (int i = 0; texts && i < n; ++i) {
            v.push_back(texts[i] ? texts[i] : "<null>");
            HPA_free(texts[i]);
        }
        HPA_free(texts);
        return v;
    }

    TempDir dir_;
    long live_ = 0;
};

}  // namespace jolvtest
