#pragma once
// A form view that a host creates from its runtime class, without a frame that would run the
// initial update: Create runs it at once, unless the view says it has run.
#include "frame/Frame.h"
#include <initializer_list>
#include <utility>

class CHostedFormView : public CFormView {
    DECLARE_DYNAMIC(CHostedFormView)
public:
    ~CHostedFormView() override;
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;

protected:
    explicit CHostedFormView(UINT templateId);

    // A text field of the form, and the most characters it takes (0: no limit).
    struct Field {
        int id;
        CString* value;
        int most;
    };
    // Binds each control member to its control, once; then moves the fields' texts.
    static void Exchange(CDataExchange* dx, std::initializer_list<std::pair<int, CWnd*>> controls,
                         std::initializer_list<Field> fields);
    // Each control's caption from the language text of its number (a label repaints itself).
    void SetTexts(std::initializer_list<std::pair<int, int>> texts);
    // Set by a view whose initial update has run.
    int m_bInitialized;
};
