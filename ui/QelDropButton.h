#pragma once
// The small push button beside a date edit that opens its calendar.
#include "frame/Button.h"

class CQelDateTimeCtrl;

class CQelDropButton : public CButton {
public:
    CQelDropButton() = default;
    ~CQelDropButton() override = default;

    void SetOwnerCtrl(CQelDateTimeCtrl* owner) { m_pOwner = owner; }
    CQelDateTimeCtrl* GetOwnerCtrl() const { return m_pOwner; }

protected:
    afx_msg void OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    CQelDateTimeCtrl* m_pOwner = nullptr;
};
