#pragma once
// Where the upload builders of the local list and tree hand their records. In the desktop
// program types each row goes with MM_BACKUP to the main control, which queues it in the
// transfer window; the closing record stays here (the explorer view itself then sends MM_UPLOAD).
// In the embedded types (4, 16) every record, the closing one with the login record nested,
// goes to the small transfer program's pipe, which the sink opens and always closes again.
#include "control/explorer/FileItemData.h"
#include "common/QuarvParse.h"
#include "frame/Frame.h"

class CQuarvBase;

class CUploadSink {
public:
    // Starts an upload into a server folder (the target, copied): refused without a target, and
    // for a full quota after telling the user (the owner's message box), before any pipe opens.
    CUploadSink(CWnd* owner, const FILEITEMDATA* target);
    ~CUploadSink();

    // False when refused, or in the embedded types when there is no link to the small program
    // or its pipe does not open: nothing may be handed then.
    bool IsReady() const { return m_ready; }
    // The builders' result: -1 without a target, -2 for a full quota, else 0.
    int GetResult() const { return m_result; }
    const FILEITEMDATA& GetTarget() const { return m_target; }
    // The target folder's server path (its Path and Name).
    CString GetTargetPath() const;
    void Hand(CQuarvParse* record);
    // Rebuilds the record as the closing one ("file", "status" "end") and ends the upload.
    void Finish(CQuarvParse* record);

private:
    CUploadSink(const CUploadSink&) = delete;
    CUploadSink& operator=(const CUploadSink&) = delete;

    bool m_embedded;
    bool m_ready = false;
    int m_result = 0;
    FILEITEMDATA m_target;
    CQuarvBase* m_pipe = nullptr;
};

// The server path of a folder record (its Path and Name), one separator between the parts.
CString GetServerFolderPath(const FILEITEMDATA& folder);

