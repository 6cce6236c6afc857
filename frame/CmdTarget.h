/*
 * Turns a list of macros into a lookup table that leads from a message to a member function.
 * BEGIN_MESSAGE_MAP opens a static table, the ON_ macros add entries whose handler is a small
 * lambda, and END_MESSAGE_MAP closes it and links the base class. At run time FindMessageEntry
 * picks an entry, and the caller fills an AFX_MSGCALL and calls the entry's pfn with it. The BOOL
 * returned says whether the message was handled; the answer to the message itself travels in the
 * call's result or through AFX_NOTIFY.
 */
#pragma once
// Message maps: one table per class, chained to the base class's table.
#include "frame/Object.h"

#define afx_msg

#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019  // stands for every WM_CTLCOLOR* message in a map
#endif
// WM_DRAWITEM (0x2B) becomes 0xBC2B. For the messages reflected here the sum stays below 0xC000,
// where registered messages begin, so the two cannot be mixed up.
#define WM_REFLECT_BASE 0xBC00  // reflected messages: WM_REFLECT_BASE + the parent's message
#define CN_COMMAND 0

class CCmdTarget;

// One message as a handler sees it.
struct AFX_MSGCALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    UINT nID;      // command and notification entries: the control id
    void* pExtra;  // notification entries: AFX_NOTIFY
};

// Reaches the entries as a void* and is cast back unchecked, so for a notification pExtra must
// point to exactly this type.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

// Returns TRUE when the entry handled the message.
typedef BOOL (*AFX_PMSGFN)(CCmdTarget* target, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    // First id of a range that includes nLastID. The two are compared only for WM_COMMAND and
    // WM_NOTIFY, so the other entries here leave them 0.
    UINT nID;
    UINT nLastID;
    // A pointer, because the number is known only once the message has been registered at run
    // time; null marks an ordinary entry.
    const UINT* pnRegistered;  // registered-message entries: the variable that holds the number
    AFX_PMSGFN pfn;
};

struct AFX_MSGMAP {
    // A function, since each table is a static local reached through the function that holds it;
    // null ends the chain.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

class FRAME_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Commands (WM_COMMAND with code in the low word) and notifications
    // (nCode = MAKELONG(code, WM_NOTIFY), pExtra an AFX_NOTIFY).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();

    // The entry of this object's maps for a window message (registered ones included), or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;

protected:
    // Static, so that a derived table can link to it without an object; the virtual one below
    // starts the walk at the object's own class.
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

private:
    // The cursor that BeginWaitCursor replaced. There is one slot, so Begin and End pairs do not
    // nest; when it is null EndWaitCursor shows the arrow.
    HCURSOR m_hWaitRestore = nullptr;
};

// Leaves the class in its protected section, so members declared after it are protected unless
// another access specifier follows.
#define DECLARE_MESSAGE_MAP()                      \
protected:                                         \
    static const AFX_MSGMAP* GetThisMessageMap();  \
    const AFX_MSGMAP* GetMessageMap() const override;

// Stops in the middle of the array, so END_MESSAGE_MAP must follow the entries. The lambdas lie
// inside a member function and can therefore call protected and private handlers of the class.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                \
        typedef theClass ThisClass;                                                  \
        typedef baseClass TheBaseClass;                                              \
        static const AFX_MSGMAP_ENTRY qv_entries[] = {

#define END_MESSAGE_MAP()                                                      \
        {0, 0, 0, 0, nullptr, nullptr}};                                       \
        static const AFX_MSGMAP qv_map = {&TheBaseClass::GetThisMessageMap, &qv_entries[0]}; \
        return &qv_map;                                                        \
    }

// An entry whose body runs with `self` (this class) and `qv_c` (the AFX_MSGCALL).
#define QV_MSG_ENTRY(msg, code, id, last, reg, ...)                                                   \
    {msg, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(last), reg,                \
     [](CCmdTarget* qv_t, AFX_MSGCALL& qv_c) -> BOOL {                                                \
         ThisClass* self = static_cast<ThisClass*>(qv_t);                                              \
         (void)self;                                                                                   \
         (void)qv_c;                                                                                   \
         __VA_ARGS__                                                                                   \
     }},

#define QV_NOTIFY_ARGS static_cast<AFX_NOTIFY*>(qv_c.pExtra)->pNMHDR, static_cast<AFX_NOTIFY*>(qv_c.pExtra)->pResult

// Commands and control notifications.
#define ON_COMMAND(id, fn) QV_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, self->fn(); return TRUE;)
// The handler's own BOOL is the answer. After FALSE the base tables are not searched further;
// CCmdTarget::OnCmdMsg just reports the command as not handled.
#define ON_COMMAND_EX(id, fn) QV_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, return self->fn(qv_c.nID);)
// With ids 100 to 109, one handler serves all ten and gets the actual id, such as 103, as its
// argument.
#define ON_COMMAND_RANGE(id, last, fn) QV_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, last, nullptr, self->fn(qv_c.nID); return TRUE;)
#define ON_CONTROL(code, id, fn) QV_MSG_ENTRY(WM_COMMAND, code, id, id, nullptr, self->fn(); return TRUE;)
#define ON_CONTROL_RANGE(code, id, last, fn) QV_MSG_ENTRY(WM_COMMAND, code, id, last, nullptr, self->fn(qv_c.nID); return TRUE;)
// BN_CLICKED is 0, the same as CN_COMMAND, so this and ON_COMMAND match the same message; for one
// id in one map the earlier entry wins.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)
#define ON_NOTIFY(code, id, fn) QV_MSG_ENTRY(WM_NOTIFY, code, id, id, nullptr, self->fn(QV_NOTIFY_ARGS); return TRUE;)
#define ON_NOTIFY_EX(code, id, fn) QV_MSG_ENTRY(WM_NOTIFY, code, id, id, nullptr, return self->fn(qv_c.nID, QV_NOTIFY_ARGS);)
#define ON_NOTIFY_RANGE(code, id, last, fn) QV_MSG_ENTRY(WM_NOTIFY, code, id, last, nullptr, self->fn(qv_c.nID, QV_NOTIFY_ARGS); return TRUE;)

// Reflected to the control that sent them.
#define ON_CONTROL_REFLECT(code, fn) QV_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, nullptr, self->fn(); return TRUE;)
#define ON_CONTROL_REFLECT_EX(code, fn) QV_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, nullptr, return self->fn();)
#define ON_NOTIFY_REFLECT(code, fn) QV_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, nullptr, self->fn(QV_NOTIFY_ARGS); return TRUE;)
#define ON_NOTIFY_REFLECT_EX(code, fn) QV_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, nullptr, return self->fn(QV_NOTIFY_ARGS);)
// Looked up under the one WM_CTLCOLOR number, but qv_c.message must hold the specific one:
// WM_CTLCOLORSTATIC, 0x138, less 0x132 gives 6, CTLCOLOR_STATIC. A null brush counts as not
// handled.
#define ON_WM_CTLCOLOR_REFLECT()                                                                               \
    QV_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, nullptr,                                              \
                 qv_c.result = reinterpret_cast<LRESULT>(self->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(qv_c.wParam)), \
                                                                        qv_c.message - WM_CTLCOLORMSGBOX));    \
                 return qv_c.result != 0;)
#define ON_WM_DRAWITEM_REFLECT()                                                                               \
    QV_MSG_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, nullptr,                                              \
                 self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(qv_c.lParam)); qv_c.result = TRUE; return TRUE;)
#define ON_WM_MEASUREITEM_REFLECT()                                                                            \
    QV_MSG_ENTRY(WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0, nullptr,                                           \
                 self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(qv_c.lParam)); qv_c.result = TRUE; return TRUE;)
// The result is the item order that CompareItem returns, so it is not replaced by TRUE as in the
// other item entries.
#define ON_WM_COMPAREITEM_REFLECT()                                                                            \
    QV_MSG_ENTRY(WM_REFLECT_BASE + WM_COMPAREITEM, 0, 0, 0, nullptr,                                           \
                 qv_c.result = self->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(qv_c.lParam)); return TRUE;)
#define ON_WM_DELETEITEM_REFLECT()                                                                             \
    QV_MSG_ENTRY(WM_REFLECT_BASE + WM_DELETEITEM, 0, 0, 0, nullptr,                                            \
                 self->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(qv_c.lParam)); qv_c.result = TRUE; return TRUE;)

// Private and registered messages: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(msg, fn) QV_MSG_ENTRY(msg, 0, 0, 0, nullptr, qv_c.result = self->fn(qv_c.wParam, qv_c.lParam); return TRUE;)
// 0xC000 only fills the field; the match goes through &var. The static table keeps that address,
// so var must live as long as the map is in use.
#define ON_REGISTERED_MESSAGE(var, fn) QV_MSG_ENTRY(0xC000, 0, 0, 0, &var, qv_c.result = self->fn(qv_c.wParam, qv_c.lParam); return TRUE;)
