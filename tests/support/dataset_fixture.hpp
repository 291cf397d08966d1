// Datasets, files and jobs for the toolkit's dataset tests: the standard model,
// the "Text" type, a "PDF" type with two references, and a private file store.
#pragma once
#include <velmora/fxr.h>
#include <velmora/testing.h>

#include <string>

#include "test_env.hpp"
#include "objects_fixture.hpp"

namespace jolvtest {

class DatasetTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        text_type = VT_seed_text_dataset_type();
        const char* text_format[] = {"TEXT"};
        text_tool = VT_define_tool("TextEditor", 1, text_format);
        const char* formats[] = {"PDF"};
        const char* refs[] = {"Thumbnail", "PDF_Reference"};
        pdf_tool = VT_define_tool("Viewer", 1, formats);
        VT_define_dataset_type("PDF", nullptr, pdf_tool, 2, refs);
        const char* binary[] = {"BINARY"};
        const char* any[] = {"*"};
        VT_set_dataset_type_file_refs("PDF", "PDF_Reference", 1, any, binary);
        VT_set_file_store_dir(store.path().c_str());
    }
    void TearDown() override {
        ObjectsTest::TearDown();
        VT_set_file_store_dir(nullptr);
    }
    // A saved file object with the content.
    tag_t file_object(const char* name, const char* content = "data", int type = FXR_binary_file) {
        return VT_create_file_object(name, content, type);
    }
    // A saved, unlocked dataset of the type and name without references.
    tag_t dataset(const char* type, const char* name) { return VT_create_workspace_object(type, name); }
    std::string source_file(const char* name, const char* content) {
        std::string path = work.file(name);
        write_file(path, content);
        return path;
    }

    TempDir store, work;
    tag_t text_type = 0, text_tool = 0, pdf_tool = 0;
};

}  // namespace jolvtest
