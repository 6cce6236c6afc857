/*
 * Holds the domains, users, shares and notices in memory, backed by records.lines in the data
 * folder. Open reads that file, or makes it from the seed when it cannot be read; Load then fills
 * the members and MakeFolders creates the folders, and the lookups depend on this having been
 * done. Afterwards InsertUser is what changes the data here: it appends a line to the file and an
 * entry to the list of users. m_mutex guards that list, while domains, shares and notices are read
 * without it because they are filled during Load.
 */
#include "devserver/Store.h"
#include "devserver/Refusals.h"
#include "devserver/ServerFiles.h"
#include "common/QuarvParse.h"
#include <windows.h>
#include <bcrypt.h>
#include <fstream>
#include <functional>
#include <sstream>

namespace devserver {

namespace {
const char kDemoSeed[] =
#include "DemoSeed.inc"
    ;

// Written into each new hash. MatchPassword takes the count from the stored text, so changing this
// number leaves existing hashes usable.
const ULONG kHashRounds = 10000;

std::wstring Text(CQuarvParse& r, const char* key) { return std::wstring(r.GetString(key).GetString()); }

// Binary mode keeps carriage returns as they are; ForEachRecord strips them. An empty file is a
// success with empty text.
bool ReadFile(const std::wstring& path, std::string& out) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool WriteFile(const std::wstring& path, const std::string& text, bool append = false) {
    std::ofstream out(path.c_str(), append ? std::ios::binary | std::ios::app : std::ios::binary);
    out << text;
    // Flushed before the stream is tested, since a full disk may show only when the buffer is
    // written out.
    out.flush();
    return static_cast<bool>(out);
}

// Compares without regard to case. Domains and share paths are matched this way, while most
// comparisons of user ids are exact.
bool Same(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

std::wstring Hex(const BYTE* bytes, size_t count) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring out;
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Derives length bytes from the password with PBKDF2 over HMAC-SHA-256. The password goes in as
// UTF-8, so the same characters give the same bytes on each machine whatever its code page.
bool Pbkdf2(const std::wstring& password, const BYTE* salt, ULONG saltLength, ULONG rounds, BYTE* out, ULONG length) {
    std::string bytes;
    // The first conversion only asks for the byte count. An empty password gives 0, skips the
    // second call and is passed on as a null pointer with length 0.
    int n = WideCharToMultiByte(CP_UTF8, 0, password.c_str(), static_cast<int>(password.size()), nullptr, 0, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(n));
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, password.c_str(), static_cast<int>(password.size()), &bytes[0], n, nullptr, nullptr);
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    // PBKDF2 needs a keyed hash, and without the HMAC flag the provider would be a plain SHA-256
    // that the derivation refuses.
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0)
        return false;
    NTSTATUS status = BCryptDeriveKeyPBKDF2(algorithm, reinterpret_cast<PUCHAR>(bytes.empty() ? nullptr : &bytes[0]),
                                            static_cast<ULONG>(bytes.size()), const_cast<PUCHAR>(salt), saltLength,
                                            rounds, out, length, 0);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return status == 0;
}

// Makes the folder and every folder above it that is missing.
void MakeFolderPath(const std::wstring& path) {
    // Starts at 3 to step over a drive prefix such as "C:\". For "C:\a\b" it makes "C:\a" at index
    // 4 and "C:\a\b" at index 6, the end. The results are ignored, because a folder that exists
    // already is an expected failure; a real one shows when a file is written there.
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
}

// Calls the handler with each record line of the text (blank lines and '#' comments left out);
// false, with the line's number, when a line is no record or the handler refuses it.
bool ForEachRecord(const std::string& text, const char* what, std::string* error,
                   const std::function<bool(CQuarvParse&, std::string&)>& handle) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in the error matches the one in a
        // text editor.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        CQuarvParse r;
        r.Reset();
        // The handler gets this text by reference and may replace it with a closer reason; if it
        // refuses without doing so, this one is reported.
        std::string problem = "is not a record";
        if (r.Parse(line.c_str(), static_cast<int>(line.size())) != 0 || !handle(r, problem)) {
            if (error) *error = std::string(what) + " line " + std::to_string(number) + " " + problem;
            return false;
        }
    }
    return true;
}

User ReadUser(CQuarvParse& r) {
    User u;
    u.domain = Text(r, "domain");
    u.id = Text(r, "id");
    u.passwordHash = Text(r, "pwhash");
    u.name = Text(r, "name");
    u.email = Text(r, "email");
    u.dept = Text(r, "dept");
    u.duty = Text(r, "duty");
    // A record without "author" gets 9, the same default that Load gives a domain's newGrade.
    u.author = r.GetInt("author", 9);
    u.quota = r.GetInt64("quota");
    u.trafficUpload = r.GetInt("trafficupload");
    u.trafficDownload = r.GetInt("trafficdownload");
    return u;
}

// The user's line in the records file (without its line feed); empty when it does not fit.
std::string UserRecord(const User& u) {
    CQuarvParse r;
    r.SetCommand("user");
    r.SetHost("seed");
    r.SetString("domain", u.domain.c_str());
    r.SetString("id", u.id.c_str());
    r.SetString("pwhash", u.passwordHash.c_str());
    r.SetString("name", u.name.c_str());
    r.SetString("email", u.email.c_str());
    r.SetInt("author", u.author);
    r.SetInt64("quota", u.quota);
    r.SetString("dept", u.dept.c_str());
    r.SetString("duty", u.duty.c_str());
    r.SetInt("trafficupload", u.trafficUpload);
    r.SetInt("trafficdownload", u.trafficDownload);
    // The line feeds at the end are taken off here, and the callers add exactly one when they
    // write the line.
    std::string line = r.Build();
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

// Empty pieces are dropped: "a,,b" gives "a" and "b", and an empty text gives no parts. Blanks
// around a comma are kept as part of the name.
std::vector<std::wstring> SplitList(const std::wstring& text) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L',', start);
        if (end == std::wstring::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

const char* DemoSeed() { return kDemoSeed; }

// Draws a new salt on each call, so hashing one password twice gives two different texts. The
// result is "pbkdf2$10000$", 32 hex digits, "$" and 64 hex digits. An empty result means that the
// random source or the derivation failed, and callers have to test for it before they store
// anything.
std::wstring HashPassword(const std::wstring& password) {
    BYTE salt[16];
    BYTE hash[32];
    if (BCryptGenRandom(nullptr, salt, sizeof(salt), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return std::wstring();
    if (!Pbkdf2(password, salt, sizeof(salt), kHashRounds, hash, sizeof(hash))) return std::wstring();
    return L"pbkdf2$" + std::to_wstring(kHashRounds) + L"$" + Hex(salt, sizeof(salt)) + L"$" + Hex(hash, sizeof(hash));
}

bool MatchPassword(const std::wstring& stored, const std::wstring& password) {
    // "pbkdf2$rounds$salt$hash"
    size_t a = stored.find(L'$'), b = stored.find(L'$', a + 1), c = stored.find(L'$', b + 1);
    // When a '$' is missing, npos + 1 wraps to 0 and the next search starts over from the front,
    // so b and c may look valid; that is why all three are tested.
    if (a == std::wstring::npos || b == std::wstring::npos || c == std::wstring::npos) return false;
    if (stored.compare(0, a, L"pbkdf2") != 0) return false;
    ULONG rounds = wcstoul(stored.substr(a + 1, b - a - 1).c_str(), nullptr, 10);
    std::wstring saltHex = stored.substr(b + 1, c - b - 1), hashHex = stored.substr(c + 1);
    // The lengths must be exact before the loops below run: the salt is read from 32 digits, and
    // the comparison indexes hashHex up to 63.
    if (rounds == 0 || saltHex.size() != 32 || hashHex.size() != 64) return false;
    BYTE salt[16];
    for (size_t i = 0; i < 16; ++i) salt[i] = static_cast<BYTE>(wcstoul(saltHex.substr(2 * i, 2).c_str(), nullptr, 16));
    BYTE hash[32];
    if (!Pbkdf2(password, salt, sizeof(salt), rounds, hash, sizeof(hash))) return false;
    std::wstring actual = Hex(hash, sizeof(hash));
    unsigned difference = 0;
    // Differences are gathered over all 64 digits instead of stopping at the first, so the time
    // taken does not tell how much of the hash matched. Hex writes lower case, so a stored hash in
    // upper case does not match.
    for (size_t i = 0; i < actual.size(); ++i) difference |= static_cast<unsigned>(actual[i] ^ hashHex[i]);
    return difference == 0;
}

// The pointer leads into the depts vector and is good only until another department is added; here
// that happens in Load, before names are looked up.
const Dept* Domain::FindDept(const std::wstring& code) const {
    for (auto& d : depts)
        if (d.code == code) return &d;
    return nullptr;
}

const Duty* Domain::FindDuty(int num) const {
    for (auto& d : duties)
        if (d.num == num) return &d;
    return nullptr;
}

// The error text is set only when the caller passes a place for it. Users, shares and notices are
// appended during loading, so a second Open on the same store would add them again.
bool Store::Open(const std::wstring& dataFolder, const std::wstring& seedFile, std::string* error) {
    m_folder = dataFolder;
    CreateDirectoryW(m_folder.c_str(), nullptr);
    std::wstring records = m_folder + L"\\records.lines";
    std::string text;
    // Once records.lines can be read the seed is ignored, so a changed seed file has no effect on
    // an existing data folder.
    if (!ReadFile(records, text)) {
        std::string seed;
        if (seedFile.empty()) seed = kDemoSeed;
        else if (!ReadFile(seedFile, seed)) {
            if (error) *error = "cannot read the seed file";
            return false;
        }
        // Seed fills text with the same lines that go to the file, so Load below works alike on a
        // first and on a later start.
        if (!Seed(seed, &text, error)) return false;
        if (!WriteFile(records, text)) {
            if (error) *error = "cannot write the data folder";
            return false;
        }
    }
    if (!Load(text, error)) return false;
    MakeFolders();
    return true;
}

// Turns the seed into the records file: passwords become hashes, and the folder and file lines
// make their folders and files now (they are not kept as records).
bool Store::Seed(const std::string& seed, std::string* records, std::string* error) {
    return ForEachRecord(seed, "seed", error, [&](CQuarvParse& r, std::string& problem) {
        if (r.IsCommand("folder") || r.IsCommand("file")) return MakeSeedEntry(r, &problem);
        std::string line = r.GetText();
        // The line is rebuilt from the parsed user, which drops the clear password along with any
        // key that ReadUser does not know. Other records, and users without "pw", are kept as they
        // were written.
        if (r.IsCommand("user") && r.IsKey("pw")) {
            User user = ReadUser(r);
            user.passwordHash = HashPassword(Text(r, "pw"));
            line = UserRecord(user);
            if (user.passwordHash.empty() || line.empty()) {
                problem = "cannot be stored: no password hash";
                return false;
            }
        }
        *records += line + "\n";
        return true;
    });
}

// A seed's folder or file line: the folder, or the file with its text (or its size of letters).
bool Store::MakeSeedEntry(CQuarvParse& r, std::string* problem) {
    std::wstring domain = Text(r, "domain"), area = Text(r, "area"), owner = Text(r, "owner");
    // Any area other than "admin" and "dept" is taken as a user's folder.
    std::wstring root = area == L"admin" ? AdminFolder(domain)
                        : area == L"dept" ? DeptFolder(domain, owner) : UserFolder(domain, owner);
    std::wstring local;
    std::wstring name = r.IsCommand("file") ? Text(r, "name") : std::wstring();
    // The owner must be given for a user or department and must be absent for "admin"; the
    // comparison of the two conditions covers both cases.
    if (domain.empty() || owner.empty() == (area != L"admin") || !MapServerPath(root, Text(r, "path"), name, &local)) {
        *problem = "names no place";
        return false;
    }
    if (r.IsCommand("folder")) {
        MakeFolderPath(local);
        return true;
    }
    // Cuts the file name off at the last separator, so the folders above the file exist before it
    // is written.
    MakeFolderPath(local.substr(0, local.rfind(L'\\')));
    std::string bytes = r.GetValue("text", "");
    long long size = r.GetInt64("size");
    // Pads the text up to the size with letters chosen by position: "hi" with size 5 becomes
    // "hicde". A size below the text's length cuts nothing off.
    for (long long i = static_cast<long long>(bytes.size()); i < size; ++i) bytes += static_cast<char>('a' + i % 26);
    if (!WriteFile(local, bytes)) {
        *problem = "cannot write the file";
        return false;
    }
    return true;
}

// Fills the members from the record lines and gathers the same lines in rewritten, in case the
// file has to be replaced. A refused line makes it return false with the earlier records already
// in the members.
bool Store::Load(const std::string& text, std::string* error) {
    std::string rewritten;  // the records with every password hashed
    bool plain = false;
    bool loaded = ForEachRecord(text, "record", error, [&](CQuarvParse& r, std::string&) {
        std::string line = r.GetText();
        if (r.IsCommand("domain")) {
            // The first mention of a domain creates its entry, so department and job-title lines
            // may come before the domain's own line, which then fills in the rest.
            Domain& d = m_domains[Text(r, "domain")];
            d.id = Text(r, "domain");
            d.name = Text(r, "name");
            d.quota = r.GetInt64("dquota");
            d.userLimit = r.GetInt("ucount");
            d.newQuota = r.GetInt64("CONFIG_QUOTA", 500);
            d.newGrade = r.GetInt("CONFIG_AUTH_LIST", 9);
            d.newUpload = r.GetInt("CONFIG_UTRAFFIC", 1000);
            d.newDownload = r.GetInt("CONFIG_DTRAFFIC", 1000);
        } else if (r.IsCommand("dept")) {
            m_domains[Text(r, "domain")].depts.push_back(Dept{Text(r, "code"), Text(r, "name")});
        } else if (r.IsCommand("duty")) {
            m_domains[Text(r, "domain")].duties.push_back(Duty{r.GetInt("num"), Text(r, "name"), r.GetInt("author")});
        } else if (r.IsCommand("user")) {
            auto user = std::make_unique<User>(ReadUser(r));
            // Records of an older stand-in kept the password itself; it is stored hashed from now on.
            if (user->passwordHash.empty() && r.IsKey("pw")) {
                user->passwordHash = HashPassword(Text(r, "pw"));
                line = UserRecord(*user);
                plain = true;
            }
            m_users.push_back(std::move(user));
        } else if (r.IsCommand("share")) {
            std::string scrambled = r.GetValue("pw", "");  // kept scrambled: hex digits
            Share share{r.GetInt("num"), Text(r, "domain"), Text(r, "owner"), Text(r, "path"), Text(r, "alias"),
                        r.GetInt("author"), SplitList(Text(r, "to")), std::wstring(scrambled.begin(), scrambled.end())};
            // Shares are looked up by number, and one without a positive number is left out of
            // memory, though its line stays in the file.
            if (share.num > 0) m_shares.push_back(share);
        } else if (r.IsCommand("notice")) {
            m_notices.push_back(Notice{r.GetInt("num"), Text(r, "domain"), Text(r, "name"), Text(r, "title"),
                                       Text(r, "date"), Text(r, "message"), Text(r, "range"), r.GetInt("count")});
        }
        // Each record goes in, even of a kind not handled above, so rewriting the file loses only
        // comments and blank lines.
        rewritten += line + "\n";
        return true;
    });
    if (!loaded) return false;
    // The file is replaced only if a clear password was found; otherwise loading leaves it
    // untouched.
    if (plain && !WriteFile(m_folder + L"\\records.lines", rewritten)) {
        if (error) *error = "cannot write the data folder";
        return false;
    }
    // Department and job-title names follow the codes, so that the two never disagree.
    for (auto& u : m_users) {
        auto d = m_domains.find(u->domain);
        // A user whose domain has no entry is still loaded, but without department and job-title
        // names.
        if (d == m_domains.end()) continue;
        if (const Dept* dept = d->second.FindDept(u->dept)) u->deptName = dept->name;
        // The user keeps the job title's number as text; text that is no number converts to 0.
        if (const Duty* duty = d->second.FindDuty(_wtoi(u->duty.c_str()))) u->dutyName = duty->name;
    }
    return true;
}

// Runs at every Open, so folders removed since the last start come back. Folders that exist are
// left alone, as CreateDirectoryW then just fails.
void Store::MakeFolders() {
    CreateDirectoryW((m_folder + L"\\files").c_str(), nullptr);
    for (auto& d : m_domains) {
        std::wstring root = FilesRoot(d.first);
        // Also makes the domain's own folder on the way, which is why one CreateDirectoryW is
        // enough for each department and user below.
        MakeFolderPath(root + L"\\user");
        MakeFolderPath(root + L"\\dept");
        MakeFolderPath(AdminFolder(d.first));
        for (auto& dept : d.second.depts) CreateDirectoryW(DeptFolder(d.first, dept.code).c_str(), nullptr);
    }
    for (auto& u : m_users) CreateDirectoryW(UserFolder(u->domain, u->id).c_str(), nullptr);
}

// The domain matches in any case, the id only exactly. The pointer stays good after the lock is
// released: the list holds owning pointers, so its growth moves those and not the users, and no
// user is removed here.
const User* Store::FindUser(const std::wstring& domain, const std::wstring& id) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& u : m_users)
        if (Same(u->domain, domain) && u->id == id) return u.get();
    return nullptr;
}

const Domain* Store::FindDomain(const std::wstring& domain) const {
    for (auto& d : m_domains)
        if (Same(d.first, domain)) return &d.second;
    return nullptr;
}

int Store::UserCount(const std::wstring& domain) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (auto& u : m_users)
        if (Same(u->domain, domain)) ++n;
    return n;
}

// The list is a snapshot: a user inserted later is missing from it, but the pointers in it stay
// good.
std::vector<const User*> Store::Users(const std::wstring& domain) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<const User*> users;
    for (auto& u : m_users)
        if (Same(u->domain, domain)) users.push_back(u.get());
    return users;
}

bool Store::CheckPassword(const User& user, const std::wstring& password) const {
    return MatchPassword(user.passwordHash, password);
}

// Returns 0 on success or the number of the refusal. The password is hashed before the lock is
// taken, since thousands of rounds under it would hold up every lookup of a user.
int Store::InsertUser(const User& user, const std::wstring& password) {
    std::unique_ptr<User> u = std::make_unique<User>(user);
    u->passwordHash = HashPassword(password);
    if (u->passwordHash.empty()) return kNotStored;
    const Domain* domain = FindDomain(user.domain);
    if (!domain) return kUnknownDomain;
    // Takes the domain's own spelling, so the record and the folder do not depend on how the
    // caller typed it.
    u->domain = domain->id;
    if (const Dept* dept = domain->FindDept(u->dept)) u->deptName = dept->name;
    if (const Duty* duty = domain->FindDuty(_wtoi(u->duty.c_str()))) u->dutyName = duty->name;
    std::string line = UserRecord(*u) + "\n";
    // A record that did not fit comes back empty, which leaves only the line feed, a size of 1.
    if (line.size() < 2) return kNotStored;

    // Held over the checks, the write and the insertion, so two requests at once cannot both take
    // the same id or the last free place.
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (auto& other : m_users) {
        if (!Same(other->domain, u->domain)) continue;
        // Ids that differ only in case count as taken, because "Bob" and "bob" would share one
        // folder on Windows.
        if (Same(other->id, u->id)) return kIdTaken;
        ++count;
    }
    // With a limit of 5, the fifth user is accepted at a count of 4 and the sixth is refused at 5.
    if (domain->userLimit > 0 && count >= domain->userLimit) return kDomainFull;  // 0: no limit
    // The file comes first: if the append fails, the user is not in memory either, and one who can
    // log in now is still there after a restart.
    if (!WriteFile(m_folder + L"\\records.lines", line, true)) return kNotStored;
    CreateDirectoryW(UserFolder(u->domain, u->id).c_str(), nullptr);
    m_users.push_back(std::move(u));
    return 0;
}

const Share* Store::FindShare(const std::wstring& domain, int num) const {
    for (auto& s : m_shares)
        if (s.num == num && Same(s.domain, domain)) return &s;
    return nullptr;
}

std::vector<const Share*> Store::SharesFor(const User& user) const {
    std::vector<const Share*> shares;
    for (auto& s : m_shares) {
        // The owner's own shares are left out, even if the owner is named in the list.
        if (!Same(s.domain, user.domain) || s.owner == user.id) continue;
        for (auto& id : s.users)
            if (id == user.id) {
                shares.push_back(&s);
                // Stops at the first match, so a user listed twice gets the share once.
                break;
            }
    }
    return shares;
}

// Only the exact folder counts: with "/a" shared, "/a/b" is not reported as shared.
bool Store::IsShared(const std::wstring& domain, const std::wstring& owner, const std::wstring& path) const {
    for (auto& s : m_shares)
        if (Same(s.domain, domain) && s.owner == owner && Same(s.path, path)) return true;
    return false;
}

std::vector<Notice> Store::Notices(const std::wstring& domain) const {
    std::vector<Notice> notices;
    for (auto& n : m_notices)
        if (Same(n.domain, domain)) notices.push_back(n);
    return notices;
}

std::wstring Store::FilesRoot(const std::wstring& domain) const { return m_folder + L"\\files\\" + domain; }

std::wstring Store::UserFolder(const std::wstring& domain, const std::wstring& id) const {
    return FilesRoot(domain) + L"\\user\\" + id;
}

std::wstring Store::DeptFolder(const std::wstring& domain, const std::wstring& code) const {
    return FilesRoot(domain) + L"\\dept\\" + code;
}

std::wstring Store::AdminFolder(const std::wstring& domain) const { return FilesRoot(domain) + L"\\admin"; }

}
