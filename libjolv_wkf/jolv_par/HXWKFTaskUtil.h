// The attachments of the handler's job: root task, references and targets, read once by init.
#pragma once
#include <velmora/base.h>
#include <velmora/elm.h>

#include <vector>

class HXWKFTaskUtil {
public:
    HXWKFTaskUtil() = default;
    virtual ~HXWKFTaskUtil();
    HXWKFTaskUtil(const HXWKFTaskUtil&) = delete;
    HXWKFTaskUtil& operator=(const HXWKFTaskUtil&) = delete;

    void setTask(tag_t task) { m_tagTask = task; }
    int init();
    tag_t getRootTask() const { return m_tagRootTask; }
    // The first target that is a view revision (exactly of that class) of the named view type, or 0.
    tag_t findTargetViewRevision(const char* viewTypeName) const;
    // The first reference whose description gives exactly that object type and name, or 0.
    tag_t findReference(const char* typeName, const char* objectName) const;
    int targetCount() const { return m_iCountTargets; }

private:
    int readAttachments(int kind, int* count, tag_t** attachments, std::vector<ELM_description_t>* descriptions);
    int searchTargetViewRevision(const char* viewTypeName, tag_t* found) const;
    int viewRevisionOfType(tag_t target, tag_t bvrClass, const char* viewTypeName, bool* matches) const;
    void release();

    int m_iCountRefs = 0;
    int m_iCountTargets = 0;
    tag_t* m_pAttachmentsRefs = nullptr;
    tag_t* m_pAttachmentsTargets = nullptr;
    tag_t m_tagTask = 0;
    tag_t m_tagRootTask = 0;
    std::vector<ELM_description_t> m_Targets;
    std::vector<ELM_description_t> m_References;
};
