#include "devserver/Store.h"
#include "common/QuarvParse.h"
#include <windows.h>
#include <fstream>
#include <sstream>

namespace devserver {

namespace {
const char kDemoSeed[] =
#include "DemoSeed.inc"
    ;

std::wstring Text(CQuarvParse& r, const char* key) { return std::wstring(r.GetString(key).GetString()); }

bool ReadFile(const std::wstring& path, std::string& out) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool WriteFile(const std::wstring& path, const std::string& text) {
    std::ofstream out(path.c_str(), std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}
}

const char* DemoSeed() { return kDemoSeed; }

bool Store::Open(const std::wstring& dataFolder, const std::wstring& seedFile, std::string* error) {
    m_folder = dataFolder;
    CreateDirectoryW(m_folder.c_str(), nullptr);
    std::wstring records = m_folder + L"\\records.lines";
    std::string text;
    if (!ReadFile(records, text)) {
        if (seedFile.empty()) text = kDemoSeed;
        else if (!ReadFile(seedFile, text)) {
            if (error) *error = "cannot read the seed file";
            return false;
        }
        if (!WriteFile(records, text)) {
            if (error) *error = "cannot write the data folder";
            return false;
        }
    }
    if (!Load(text, error)) return false;
    for (auto& d : m_domains) {
        std::wstring root = FilesRoot(d.first);
        CreateDirectoryW((m_folder + L"\\files").c_str(), nullptr);
        CreateDirectoryW(root.c_str(), nullptr);
    }
    return true;
}

bool Store::Load(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        CQuarvParse r;
        r.Reset();
        if (r.Parse(line.c_str(), static_cast<int>(line.size())) != 0) {
            if (error) *error = "seed line " + std::to_string(number) + " is not a record";
            return false;
        }
        if (r.IsCommand("domain")) {
            Domain d;
            d.id = Text(r, "domain");
            d.name = Text(r, "name");
            d.quota = r.GetInt64("dquota");
            d.userLimit = r.GetInt("ucount");
            m_domains[d.id] = d;
        } else if (r.IsCommand("user")) {
            User u;
            u.domain = Text(r, "domain");
            u.id = Text(r, "id");
            u.password = Text(r, "pw");
            u.name = Text(r, "name");
            u.email = Text(r, "email");
            u.dept = Text(r, "dept");
            u.deptName = Text(r, "deptname");
            u.duty = Text(r, "duty");
            u.dutyName = Text(r, "dutyname");
            u.author = r.GetInt("author");
            u.quota = r.GetInt64("quota");
            u.trafficUpload = r.GetInt("trafficupload");
            u.trafficDownload = r.GetInt("trafficdownload");
            m_users.push_back(u);
        }
    }
    return true;
}

const User* Store::FindUser(const std::wstring& domain, const std::wstring& id) const {
    for (auto& u : m_users)
        if (_wcsicmp(u.domain.c_str(), domain.c_str()) == 0 && u.id == id) return &u;
    return nullptr;
}

const Domain* Store::FindDomain(const std::wstring& domain) const {
    for (auto& d : m_domains)
        if (_wcsicmp(d.first.c_str(), domain.c_str()) == 0) return &d.second;
    return nullptr;
}

int Store::UserCount(const std::wstring& domain) const {
    int n = 0;
    for (auto& u : m_users)
        if (_wcsicmp(u.domain.c_str(), domain.c_str()) == 0) ++n;
    return n;
}

std::wstring Store::FilesRoot(const std::wstring& domain) const { return m_folder + L"\\files\\" + domain; }

}
