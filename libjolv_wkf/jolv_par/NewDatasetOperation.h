// Stores a file as the named reference of a new dataset (made with the dataset type's default tool and
// that tool's first output format) or of the newest version of an existing one.
#pragma once
#include <velmora/base.h>

#include <string>

class NewDatasetOperation {
public:
    NewDatasetOperation(const char* datasetName, const char* description, const char* datasetTypeName,
                        const char* referenceName, int fileType, const char* pathFileName, tag_t baseDataset);
    virtual ~NewDatasetOperation();
    NewDatasetOperation(const NewDatasetOperation&) = delete;
    NewDatasetOperation& operator=(const NewDatasetOperation&) = delete;

    int importDataset();
    logical existsDataset() const { return m_tagBaseDataset != 0; }

    int createDataset();
    int getHighestDatasetVersion(tag_t dataset, tag_t* out);
    int importFile();
    int addNamedReference();
    int getTagOldFile(tag_t* out);
    int getLatestDataset(tag_t dataset, tag_t* out);

    tag_t m_tagNewDataset = 0;

private:
    int initialize();
    int attachFile(tag_t dataset);

    std::string m_sDatasetName;
    std::string m_sDatasetDescr;
    std::string m_sDocumentType;
    std::string m_sReferenceName;
    int m_iFileType = 0;
    std::string m_sPathFileName;
    tag_t m_tagBaseDataset = 0;
    tag_t m_tagDatasetType = 0;
    tag_t m_tagDefaultTool = 0;
    char** m_acToolOutputFormats = nullptr;
    int m_iCountToolFormat = 0;
    tag_t m_tagFile = 0;
};
