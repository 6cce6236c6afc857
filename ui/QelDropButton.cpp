/*
 * Forwards a click to the owning date edit, which opens its calendar.
 */
#include "ui/QelDropButton.h"
#include "ui/QelDateTimeCtrl.h"

BEGIN_MESSAGE_MAP(CQelDropButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

void CQelDropButton::OnClicked() {
    if (m_pOwner) m_pOwner->ShowDropDown();
}
