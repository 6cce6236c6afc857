#pragma once
// The "num" of the stand-in's answers: each names a language text of the client. The transfer
// requests keep their own table with the same values (1201-1206).

namespace devserver {

// Login, domain and users.
const int kWrongLogin = 1101;       // unknown user or wrong password
const int kUnknownDomain = 1102;    // no such domain
const int kDomainFull = 1104;       // the domain has as many users as it may have
const int kIdTaken = 1105;          // the user id exists already
const int kBadId = 1106;            // the user id breaks the id rules
const int kBadPassword = 1107;      // empty, or longer than 16 characters
const int kBadName = 1108;          // empty name
const int kUserAdded = 1109;        // success: the account is made and can log in
const int kDomainFound = 1110;      // success: the domain is known, the form may be filled in
const int kUnknownUser = 1111;      // no such user in the domain
const int kBadDeptOrDuty = 1112;    // a department or job title the domain does not have
const int kNotStored = 1113;        // the server could not store the account

// Every request that needs a login.
const int kNotLoggedIn = 1201;
const int kPathRefused = 1203;      // a name or path that is not one plain name a part
const int kNotFound = 1204;         // the file or folder is not there

// Files.
const int kNoRight = 1301;          // the logged-in user lacks the right for this
const int kExists = 1302;           // the name is taken in the target folder
const int kInsideSource = 1303;     // a target inside the source, or the source itself
const int kQuotaFull = 1304;        // the copy would pass the quota
const int kDiskFailed = 1305;       // the server could not change its files
const int kAreaTop = 1306;          // the top folder of an area cannot be changed
const int kUnknownArea = 1308;      // no area of this user has that owner or share

}
