#pragma once
// The stand-in's data: domains, departments, job titles, users, shares and notices from record
// lines in the data folder, files under it. Safe to use from every session thread.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CQuarvParse;

namespace devserver {

struct Dept {
    std::wstring code, name;
};

struct Duty {
    int num = 0;
    std::wstring name;
    int author = 0;
};

struct Domain {
    std::wstring id, name;
    long long quota = 0;        // "dquota": the domain's disk quota, MB
    int userLimit = 0;          // "ucount": how many users the domain may have; 0: any number
    long long newQuota = 500;   // CONFIG_QUOTA: the quota of a new user, MB
    int newGrade = 9;           // CONFIG_AUTH_LIST: the grade of a new user
    int newUpload = 1000;       // CONFIG_UTRAFFIC
    int newDownload = 1000;     // CONFIG_DTRAFFIC
    std::vector<Dept> depts;
    std::vector<Duty> duties;

    const Dept* FindDept(const std::wstring& code) const;
    const Duty* FindDuty(int num) const;
};

// Grades: 0 and 1 administer the domain; higher grades have fewer rights (9 a new user).
const int kAdminGrade = 1;

struct User {
    std::wstring domain, id, name, email, dept, deptName, duty, dutyName;
    std::wstring passwordHash;  // "pbkdf2$iterations$salt$hash", hex
    int author = 9;
    long long quota = 0;        // MB
    int trafficUpload = 0;      // 0: the client's default
    int trafficDownload = 0;
};

struct Share {
    int num = 0;
    std::wstring domain, owner, path, alias;  // path: the owner's folder, in the owner's area
    int rights = 0;
    std::vector<std::wstring> users;  // ids of the users it is shared with
    std::wstring password;            // as the client checks it (scrambled hex); empty: none
};

struct Notice {
    int num = 0;
    std::wstring domain, writer, title, date, message, range;
    int count = 0;
};

class Store {
public:
    // Loads the data folder's records, writing the seed there first (and making its folders and
    // files) when the folder is new.
    bool Open(const std::wstring& dataFolder, const std::wstring& seedFile, std::string* error);

    // Users are never removed: the pointers stay valid while the store lives.
    const User* FindUser(const std::wstring& domain, const std::wstring& id) const;
    const Domain* FindDomain(const std::wstring& domain) const;
    int UserCount(const std::wstring& domain) const;
    std::vector<const User*> Users(const std::wstring& domain) const;
    bool CheckPassword(const User& user, const std::wstring& password) const;
    // Adds the user (hashing the password), makes the user's folder and stores the record; 0, or
    // the number of the refusal (the id taken, the domain full, the records not written).
    int InsertUser(const User& user, const std::wstring& password);

    const Share* FindShare(const std::wstring& domain, int num) const;
    // The shares of other users that the user may open, by number.
    std::vector<const Share*> SharesFor(const User& user) const;
    // True when the owner shares the folder of the owner's area.
    bool IsShared(const std::wstring& domain, const std::wstring& owner, const std::wstring& path) const;
    // The domain's notices, oldest first.
    std::vector<Notice> Notices(const std::wstring& domain) const;

    // The local folder that holds a domain's server files, and its areas' folders.
    std::wstring FilesRoot(const std::wstring& domain) const;
    std::wstring UserFolder(const std::wstring& domain, const std::wstring& id) const;
    std::wstring DeptFolder(const std::wstring& domain, const std::wstring& code) const;
    std::wstring AdminFolder(const std::wstring& domain) const;
    const std::wstring& DataFolder() const { return m_folder; }

private:
    bool Load(const std::string& text, std::string* error);
    bool Seed(const std::string& seed, std::string* records, std::string* error);
    bool MakeSeedEntry(CQuarvParse& record, std::string* problem);
    void MakeFolders();
    mutable std::mutex m_mutex;  // guards m_users and the records file
    std::wstring m_folder;
    std::map<std::wstring, Domain> m_domains;
    std::vector<std::unique_ptr<User>> m_users;
    std::vector<Share> m_shares;
    std::vector<Notice> m_notices;
};

// The records of the built-in demo seed: the domain "demo" with its users, folders and notices.
const char* DemoSeed();

// The hash stored for a password, and whether a password matches a stored hash.
std::wstring HashPassword(const std::wstring& password);
bool MatchPassword(const std::wstring& hash, const std::wstring& password);

}
