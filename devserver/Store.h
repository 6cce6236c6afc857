#pragma once
// The stand-in's data: domains and users from record lines, files under the data folder.
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devserver {

struct User {
    std::wstring domain, id, password, name, email, dept, duty, deptName, dutyName;
    int author = 0;          // grade: 1 user ... higher is more rights
    long long quota = 0;     // bytes
    int trafficUpload = 0;   // 0: the client's default
    int trafficDownload = 0;
};

struct Domain {
    std::wstring id, name;
    long long quota = 0;  // the domain's disk quota
    int userLimit = 0;    // "ucount"
};

class Store {
public:
    // Loads the data folder's records, writing the seed there first when the folder is new.
    bool Open(const std::wstring& dataFolder, const std::wstring& seedFile, std::string* error);

    const User* FindUser(const std::wstring& domain, const std::wstring& id) const;
    const Domain* FindDomain(const std::wstring& domain) const;
    int UserCount(const std::wstring& domain) const;
    // The local folder that holds a domain's server files ("/" of the domain).
    std::wstring FilesRoot(const std::wstring& domain) const;
    const std::wstring& DataFolder() const { return m_folder; }

private:
    bool Load(const std::string& text, std::string* error);
    std::wstring m_folder;
    std::map<std::wstring, Domain> m_domains;
    std::vector<User> m_users;
};

// The records of the built-in demo seed: one domain "demo" with an administrator and two users.
const char* DemoSeed();

}
