#pragma once
// A main connection of the test's own in the main control's place: it logs in as a user of the
// devserver, writes what the windows hand the main control (MM_SEND), and passes the server's
// replies on as the main control does:
//   "download"                         sent as MM_DOWNLOAD to the transfer window;
//   "upload" "ok", "next", "exist"     posted as MM_UPLOAD with a copy the window frees;
//   "file"/"transfer"                  posted as MM_TRANSFER with a copy the window frees;
//   "file"/"copy", "file"/"move"       sent as MM_COPY, MM_MOVE to their receiver
//                                      (GetCopyMoveReceiver: the running copy dialog or the active form).
// No test framework inside: the benchmark uses it too.
#include "frame/Frame.h"
#include "common/QuarvParse.h"
#include "common/QuarvSocket.h"
#include <functional>
#include <string>
#include <vector>

namespace qvxw {

class CServerRelay : public CWnd {
public:
    CServerRelay();
    ~CServerRelay() override;

    // Connects to "system.Server" and logs in; false when no "login" "ok" came within the time.
    bool Connect(const wchar_t* domain, const wchar_t* id, const wchar_t* password, DWORD timeoutMs);
    bool Send(CQuarvParse* record);

    // The connection, registered as the main socket while the relay lives.
    CQuarvSocket* m_pSocket = nullptr;
    // Every line received, in order.
    std::vector<std::string> lines;
    // Sees each reply before it is passed on; true keeps it back.
    std::function<bool(CQuarvParse&)> hold;

protected:
    LRESULT OnSocket(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Dispatch(CQuarvParse& reply);
    bool m_loggedIn = false;
    bool m_loginFailed = false;
    CQuarvParse m_login;
};

}
