/*
 * Routes clicks of buttons 1 to 999 to CButtonParent's recorder.
 */
#include "tests/ui/ButtonFixtures.h"

namespace uitest {

BEGIN_MESSAGE_MAP(CButtonParent, CTestParent)
    ON_CONTROL_RANGE(BN_CLICKED, 1, 999, OnClicked)
END_MESSAGE_MAP()

}
