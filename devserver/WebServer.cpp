// The web server (HTTP, port 80): "GET /download/update.php?type=T&dir=D" serves one of a fixed
// set of files of the data folder's "web" folder; the query only picks among them, it never
// forms a path. One request a connection, which closes after the answer.
#include "devserver/ServerState.h"
#include "devserver/Wire.h"
#include <bcrypt.h>

namespace devserver {

namespace {

// Tested before each read of up to 2048 bytes, so a head can grow to 10240 bytes before it is
// given up.
const size_t kMaxHead = 8192;
const size_t kPiece = 64 * 1024;

// One row of the table: type and dir together are the key, and file is relative to the "web"
// folder.
struct Served {
    const char* type;
    const char* dir;
    const wchar_t* file;
};

// The updater for the start dialog and the web control, the setup packages for the updater.
const Served kServed[] = {
    {"update", "lumbrel", L"lumbrel\\qvupdate.exe"},
    {"update", "test", L"test\\qvupdate.exe"},
    {"x64", "lumbrel", L"lumbrel\\setup_lumbrelUx64.exe"},
    {"x32", "lumbrel", L"lumbrel\\setup_lumbrelU.exe"},
    {"x64", "test", L"test\\setup_lumbrelUx64.exe"},
    {"x32", "test", L"test\\setup_lumbrelU.exe"},
};

// A test fault can ask for a status that is not listed, so the default still supplies a phrase.
const char* StatusText(int status) {
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// The length is what the head promises, not what is sent: a fault may cut the body shorter. On
// false the caller sends no body.
bool SendHead(Connection& connection, int status, long long length) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
                       "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) +
                       "\r\nConnection: close\r\n\r\n";
    return SendAll(connection.socket, head.data(), head.size());
}

void SendError(Connection& connection, int status) {
    std::string body = std::to_string(status) + " " + StatusText(status) + "\r\n";
    if (SendHead(connection, status, static_cast<long long>(body.size())))
        SendAll(connection.socket, body.data(), body.size());
}

// The value of a key of the query ("a=1&b=2"), "" when it is absent.
std::string QueryValue(const std::string& query, const std::string& key) {
    // For "type=x64&dir=test" and key "dir", the first pair ends at 8 and the search resumes at 9.
    // Whole names are compared, the first match wins, and values are not percent-decoded. After
    // the last pair start passes the size, which ends the loop.
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        size_t equals = pair.find('=');
        if (equals != std::string::npos && pair.compare(0, equals, key) == 0) return pair.substr(equals + 1);
        start = end + 1;
    }
    return std::string();
}

// Sends the file as the body, in pieces and cut short as the fault asks.
void SendBody(Connection& connection, HANDLE file, const WebFault& fault) {
    // A chunk of 0 means the normal piece size.
    size_t piece = fault.chunk ? fault.chunk : kPiece;
    std::vector<char> buffer(piece);
    long long sent = 0;
    for (;;) {
        DWORD read = 0;
        // The head is already out, so a read error can no longer change the status; the body
        // simply ends, as at the end of the file.
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(piece), &read, nullptr) || read == 0) return;
        size_t length = read;
        // A negative cutAfter means no cut. With 100000 and pieces of 65536, the first goes out
        // whole and the second is trimmed to 34464; with 0 no body byte is sent.
        if (fault.cutAfter >= 0 && sent + static_cast<long long>(length) > fault.cutAfter)
            length = static_cast<size_t>(fault.cutAfter - sent);
        if (length > 0 && !SendAll(connection.socket, buffer.data(), length)) return;
        sent += static_cast<long long>(length);
        if (fault.cutAfter >= 0 && sent >= fault.cutAfter) return;  // the close cuts the body short
        if (fault.pause) Sleep(fault.pause);
        if (connection.closing) return;
    }
}

}  // namespace

// ServeUpdate uses this lookup as well, so the digest it announces is of the file served here. The
// match is exact; an unknown pair gives an empty path, which ServeWeb answers with 404.
std::wstring WebFilePath(const Server::State& state, const std::string& type, const std::string& dir) {
    for (const Served& s : kServed)
        if (type == s.type && dir == s.dir) return state.options.dataFolder + L"\\web\\" + s.file;
    return std::wstring();
}

// Writes size and digest only on success, so on false the caller's values are unchanged. The size
// is the number of bytes hashed.
bool FileDigest(const std::wstring& path, long long* size, std::string* digest) {
    // Sharing for reading only lets downloads run alongside but keeps writers out, so the file
    // cannot be rewritten while it is hashed.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // If the provider fails to open, the hash is not created and stays null, hence the separate
    // handle tests in the cleanup.
    bool ok = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0 &&
              BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
    std::vector<char> buffer(kPiece);
    long long total = 0;
    while (ok) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) ok = false;
        else if (read == 0) break;
        else {
            ok = BCryptHashData(hash, reinterpret_cast<PUCHAR>(buffer.data()), read, 0) == 0;
            total += read;
        }
    }
    UCHAR bytes[32];
    ok = ok && BCryptFinishHash(hash, bytes, sizeof(bytes), 0) == 0;
    // The hash goes before the provider it was created from.
    if (hash) BCryptDestroyHash(hash);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    CloseHandle(file);
    if (!ok) return false;
    static const char digits[] = "0123456789abcdef";
    digest->clear();
    // The high half of the byte comes first: 0x3f gives "3f", and the 32 bytes give 64 lower-case
    // digits.
    for (UCHAR b : bytes) {
        *digest += digits[b >> 4];
        *digest += digits[b & 15];
    }
    *size = total;
    return true;
}

void ServeWeb(Server::State& state, Connection& connection) {
    std::string head;
    char chunk[2048];
    // The head may arrive in several pieces, so the blank line is looked for in all that was
    // gathered. A closed connection or an overlong head ends without an answer.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > kMaxHead || !WaitReadable(connection.socket, &connection.closing)) return;
        int n = recv(connection.socket, chunk, sizeof(chunk), 0);
        if (n <= 0) return;
        head.append(chunk, static_cast<size_t>(n));
    }
    std::string line = head.substr(0, head.find("\r\n"));
    // "GET /x HTTP/1.1" has its spaces at 3 and 6, so the target is the two characters from 4.
    // With no space at all, first + 1 wraps to 0 and second is not found either.
    size_t first = line.find(' '), second = line.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) {
        SendError(connection, 400);
        return;
    }
    std::string method = line.substr(0, first), target = line.substr(first + 1, second - first - 1);
    // Counted before the method and file are checked, so requests refused with 405 or 404 count
    // too.
    state.CountRequest("web:" + target, line);
    WebFault fault;
    {
        // The fault is copied so the lock is not held during a slow or paused send; a change made
        // meanwhile applies to later requests.
        std::lock_guard<std::mutex> lock(state.mutex);
        fault = state.webFault;
    }
    if (method != "GET") {
        SendError(connection, 405);
        return;
    }
    size_t question = target.find('?');
    std::string path = target.substr(0, question);
    std::string query = question == std::string::npos ? std::string() : target.substr(question + 1);
    std::wstring local;
    if (path == "/download/update.php") local = WebFilePath(state, QueryValue(query, "type"), QueryValue(query, "dir"));
    HANDLE file = local.empty() ? INVALID_HANDLE_VALUE
                                : CreateFileW(local.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SendError(connection, 404);
        return;
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    // Tested after the file is opened, so a missing file gives 404 even when a fault status is
    // set.
    if (fault.status != 0 && fault.status != 200) {
        CloseHandle(file);
        SendError(connection, fault.status);
        return;
    }
    // The head announces the full file size even when cutAfter applies, which is how the client
    // can tell that the body was cut.
    if (SendHead(connection, 200, size.QuadPart)) SendBody(connection, file, fault);
    CloseHandle(file);
}

}
