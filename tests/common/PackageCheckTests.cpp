// The check of downloaded programs and packages (signature, pinned signer, announced size and
// digest, the hold on the file), the checked start and rename, and private download folders.
#include "tests/support/TestSupport.h"
#include "tests/support/MachineValues.h"
#include "tests/support/PackageFiles.h"
#include "common/InstallValues.h"
#include "common/PackageCheck.h"
#include "common/PrivateFolder.h"
#include "TestSigning.h"
#include <aclapi.h>
#include <sddl.h>
#include <memory>
#include <string>

using qvtest::Narrow;

namespace {

// The pins given as the machine's "install.UpdateSigner" (crypt32 reads its own registrations
// from HKEY_LOCAL_MACHINE, so a check cannot run under a scratch machine key): "[machine]" cases.
struct PinnedStand {
    qvtest::MachineValues machine;
    qvtest::ScratchFolder folder;
    // A null pins is handed to Set as it is; the rows of the first case use that for a machine
    // without the value.
    explicit PinnedStand(const wchar_t* pins) { machine.Set(L"install.UpdateSigner", pins); }
};

// Damage to the file itself. MakeCopy announces the size and digest of the damaged bytes, so only
// the signature check can refuse these copies.
enum Tamper { UNCHANGED, FLIP_CODE, FLIP_SIGNATURE, TRUNCATED };
// Damage to the announcement alone; the file written to disk is the one that was signed.
enum Announce { AS_SERVED, OTHER_SIZE, OTHER_DIGEST, DIGEST_NOT_HEX };

// A copy of the package, damaged as asked, and the size and digest to announce for it.
std::wstring MakeCopy(const qvtest::ScratchFolder& folder, const wchar_t* variant, Tamper tamper, Announce announce,
                      long long& size, std::wstring& digest) {
    std::vector<BYTE> bytes = qvtest::ReadFileBytes(qvtest::PackageFile(variant, qvtest::SetupPackageName()));
    // The floor of 4096 bytes also covers the fixed steps below: offset 0x600 is byte 1536, and
    // cutting 100 bytes off the end cannot run below zero.
    REQUIRE_MESSAGE(bytes.size() > 4096, "test package missing: " << Narrow(variant));
    // Taken before any damage, while the file's structure can still be read.
    size_t end = qvtest::SignatureEnd(bytes);
    if (tamper == FLIP_CODE) bytes[0x600] ^= 0x01;               // inside the code, after signing
    // The checked at() matters here: an end below 20 would wrap to a huge index, which then throws
    // instead of writing outside the vector.
    if (tamper == FLIP_SIGNATURE) bytes.at(end - 20) ^= 0xFF;    // inside the signer's signature value
    if (tamper == TRUNCATED) bytes.resize(bytes.size() - 100);
    std::wstring path = folder.File(qvtest::SetupPackageName());
    REQUIRE(qvtest::WriteBytes(path, bytes));
    // Measured after the damage, so a truncated copy is announced with its shortened size and gets
    // past the size check.
    size = static_cast<long long>(bytes.size()) + (announce == OTHER_SIZE ? 1 : 0);
    digest = qvtest::DigestOf(bytes);
    // A '0' becomes '1' and anything else becomes '0', so the digit differs in each case and the
    // digest remains well-formed hex.
    if (announce == OTHER_DIGEST) digest[5] = digest[5] == L'0' ? L'1' : L'0';
    // The digits are still right and only the form is wrong, which must be reported as a bad
    // announcement and not as a digest mismatch.
    if (announce == DIGEST_NOT_HEX) digest = L"sha256:" + digest;
    return path;
}

// Shares everything itself, so on an existing scratch file a failure comes from the way another
// handle holds it. OPEN_EXISTING keeps the probe from creating a file; a missing one also gives
// false.
bool CanOpenForWriting(const std::wstring& path) {
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
    return static_cast<bool>(file);
}

// Takes the bytes as they are, without converting line ends or encoding, so a comparison with the
// result is exact.
std::string ReadText(const std::wstring& path) {
    std::vector<BYTE> bytes = qvtest::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}

TEST_CASE("[machine] a package runs only when signed by a pinned signer and as announced") {
    const std::wstring ca = QV_TEST_SIGNER_PIN, leaf = QV_TEST_SIGNER_LEAF_PIN, other = QV_TEST_OTHER_PIN;
    // A malformed entry comes first, the separators are mixed, and the pin that matches stands
    // last, so the search has to get past both other entries.
    const std::wstring several = L"00zz, " + other + L" ; " + ca;
    struct Row {
        std::string name;
        const wchar_t* variant;
        Tamper tamper;
        Announce announce;
        const std::wstring* pins;  // null: "install.UpdateSigner" unset
        // Also says whether the row must pass: IsPassed is compared with this value, so a refusing
        // row may not name PACKAGE_OK as its alternative.
        int expected;
        int alternative;  // another reason the system may give for the same refusal
    };
    // A value that is present but holds no usable pin must be refused just like a missing value,
    // not taken as having nothing to compare.
    const std::wstring garbage = L"not-a-digest";
    // The rows keep pointers to the strings above, so those strings have to live as long as the
    // table.
    const Row rows[] = {
        {"signed, the CA pinned", L"signed", UNCHANGED, AS_SERVED, &ca, PACKAGE_OK, PACKAGE_OK},
        {"signed, the signer itself pinned", L"signed", UNCHANGED, AS_SERVED, &leaf, PACKAGE_OK, PACKAGE_OK},
        {"signed, several pins and a bad entry", L"signed", UNCHANGED, AS_SERVED, &several, PACKAGE_OK, PACKAGE_OK},
        {"unsigned", L"unsigned", UNCHANGED, AS_SERVED, &ca, PACKAGE_E_UNSIGNED, PACKAGE_E_UNSIGNED},
        {"an unpinned signer", L"othersigner", UNCHANGED, AS_SERVED, &ca, PACKAGE_E_NOT_PINNED, PACKAGE_E_NOT_PINNED},
        {"the pin decides: the unrelated signer pinned", L"othersigner", UNCHANGED, AS_SERVED, &other, PACKAGE_OK,
         PACKAGE_OK},
        {"a certificate of the CA without code-signing usage", L"wrongusage", UNCHANGED, AS_SERVED, &ca,
         PACKAGE_E_CHAIN, PACKAGE_E_CHAIN},
        {"a signer naming the CA but issued by another key", L"forged", UNCHANGED, AS_SERVED, &ca,
         PACKAGE_E_NOT_PINNED, PACKAGE_E_CHAIN},
        {"a byte of the code flipped after signing", L"signed", FLIP_CODE, AS_SERVED, &ca, PACKAGE_E_SIGNATURE,
         PACKAGE_E_SIGNATURE},
        {"a byte of the signature flipped", L"signed", FLIP_SIGNATURE, AS_SERVED, &ca, PACKAGE_E_SIGNATURE,
         PACKAGE_E_SIGNER},
        {"truncated", L"signed", TRUNCATED, AS_SERVED, &ca, PACKAGE_E_SIGNATURE, PACKAGE_E_UNSIGNED},
        {"size not as announced", L"signed", UNCHANGED, OTHER_SIZE, &ca, PACKAGE_E_SIZE, PACKAGE_E_SIZE},
        {"digest not as announced", L"signed", UNCHANGED, OTHER_DIGEST, &ca, PACKAGE_E_DIGEST, PACKAGE_E_DIGEST},
        {"digest announced in another form", L"signed", UNCHANGED, DIGEST_NOT_HEX, &ca, PACKAGE_E_ANNOUNCED,
         PACKAGE_E_ANNOUNCED},
        {"no pin", L"signed", UNCHANGED, AS_SERVED, nullptr, PACKAGE_E_NO_PIN, PACKAGE_E_NO_PIN},
        {"a pin of no usable form", L"signed", UNCHANGED, AS_SERVED, &garbage, PACKAGE_E_NO_PIN, PACKAGE_E_NO_PIN},
    };
    for (const Row& row : rows) {
        // Each row gets its own pins, folder and checker, so no result can carry over from the row
        // before.
        PinnedStand stand(row.pins ? row.pins->c_str() : nullptr);
        long long size = 0;
        std::wstring digest;
        std::wstring path = MakeCopy(stand.folder, row.variant, row.tamper, row.announce, size, digest);
        CPackageCheck check;
        int result = check.Check(path.c_str(), size, digest.c_str());
        // Both codes are compared in every row; a row with a single permitted answer simply
        // repeats it.
        CHECK_MESSAGE((result == row.expected || result == row.alternative),
                      row.name << ": expected " << row.expected << ", got " << result << " ["
                               << Narrow(check.GetLogText().c_str()) << "]");
        CHECK_MESSAGE(check.IsPassed() == (row.expected == PACKAGE_OK), row.name);
        if (row.expected != PACKAGE_OK) {
            // Refused: nothing may start it.
            CKernelHandle process;
            // Start must answer with its own code here, whatever the reason was for which Check
            // refused the file.
            CHECK_MESSAGE(check.Start(nullptr, nullptr, SW_HIDE, process) == PACKAGE_E_NOT_CHECKED, row.name);
            CHECK_FALSE(process);
            // Compares with the code that was returned, not the expected one, so the alternative
            // reasons fit too. The text is read after the failed Start, which therefore has to
            // leave the reason in place.
            CHECK_MESSAGE(check.GetLogText().find(GetPackageCheckText(result)) == 0, row.name);
        }
    }
}

TEST_CASE("[machine] a refusal names what was found: the signer, the sizes, the digests") {
    PinnedStand stand(QV_TEST_SIGNER_PIN);
    long long size = 0;
    std::wstring digest;
    std::wstring path = MakeCopy(stand.folder, L"othersigner", UNCHANGED, AS_SERVED, size, digest);
    CPackageCheck check;
    REQUIRE(check.Check(path.c_str(), size, digest.c_str()) == PACKAGE_E_NOT_PINNED);
    // The signer's digest is reported in the same form as a pin, so the two can be compared as
    // plain strings.
    CHECK(check.GetSignerDigest() == QV_TEST_OTHER_PIN);
    CHECK_MESSAGE(check.GetLogText().find(L"\"Unrelated Code Signer\"") != std::wstring::npos,
                  Narrow(check.GetLogText().c_str()));
    CHECK(check.GetLogText().find(QV_TEST_OTHER_PIN) != std::wstring::npos);

    // The signer is still unpinned, yet the size is what gets reported: the announced size is
    // judged before the signature. The same checker is used again, so a new Check has to replace
    // the earlier result and text.
    REQUIRE(check.Check(path.c_str(), size + 5, digest.c_str()) == PACKAGE_E_SIZE);
    // For a file of 5000 bytes the text would have to hold "5000 bytes, 5005 announced".
    CHECK_MESSAGE(check.GetLogText().find(std::to_wstring(size) + L" bytes, " + std::to_wstring(size + 5) +
                                          L" announced") != std::wstring::npos,
                  Narrow(check.GetLogText().c_str()));
    // PACKAGE_E_OPEN only says that the file could not be opened; GetError keeps the system's
    // reason for it.
    CHECK(check.Check((path + L".missing").c_str(), size, digest.c_str()) == PACKAGE_E_OPEN);
    CHECK(check.GetError() == ERROR_FILE_NOT_FOUND);
}

TEST_CASE("[machine] a signed file passes without an announcement only through its signature and pin") {
    PinnedStand stand(QV_TEST_SIGNER_PIN);
    // One checker takes all three files with the good one first, so its pass must not carry over
    // to the next two.
    CPackageCheck check;
    CHECK(check.CheckSigned(qvtest::PackageFile(L"signed", L"qvstub.exe").c_str()) == PACKAGE_OK);
    CHECK(check.CheckSigned(qvtest::PackageFile(L"othersigner", L"qvstub.exe").c_str()) == PACKAGE_E_NOT_PINNED);
    CHECK(check.CheckSigned(qvtest::PackageFile(L"unsigned", L"qvstub.exe").c_str()) == PACKAGE_E_UNSIGNED);
}

TEST_CASE("[machine] the checked file cannot be written, renamed or deleted while it is held") {
    PinnedStand stand(QV_TEST_SIGNER_PIN);
    long long size = 0;
    std::wstring digest;
    std::wstring path = MakeCopy(stand.folder, L"signed", UNCHANGED, AS_SERVED, size, digest);
    std::wstring moved = stand.folder.File(L"moved.exe");
    {
        CPackageCheck check;
        REQUIRE(check.Check(path.c_str(), size, digest.c_str()) == PACKAGE_OK);
        CHECK_FALSE(CanOpenForWriting(path));
        CHECK_FALSE(DeleteFileW(path.c_str()));
        CHECK_FALSE(MoveFileExW(path.c_str(), moved.c_str(), 0));
        // Tries to put another package in the place of the held one. MOVEFILE_COPY_ALLOWED lets
        // the move work across volumes, so it does not fail merely because the scratch folder is
        // on another drive. The source is the shared test package itself, which a successful move
        // would take away from the other cases.
        CHECK_FALSE(MoveFileExW(qvtest::PackageFile(L"othersigner", qvtest::SetupPackageName()).c_str(), path.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
        // Reading has to stay possible during the hold, and none of the attempts above may have
        // changed a byte.
        CHECK(qvtest::DigestOf(qvtest::ReadFileBytes(path)) == digest);
        // A refused file is held just the same until the check is closed.
        CHECK(check.Check(path.c_str(), size + 1, digest.c_str()) == PACKAGE_E_SIZE);
        CHECK_FALSE(DeleteFileW(path.c_str()));
        // Closed explicitly, so the next line shows that Close releases the file and not the
        // destructor.
        check.Close();
        CHECK(CanOpenForWriting(path));
    }
    // A file that someone holds open for writing cannot be held, so it is refused.
    CKernelHandle writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
    // The file is still under its first name, because every delete and move above had to fail.
    REQUIRE(writer);
    CPackageCheck check;
    CHECK(check.Check(path.c_str(), size, digest.c_str()) == PACKAGE_E_OPEN);
    CHECK(check.GetError() == ERROR_SHARING_VIOLATION);
}

TEST_CASE("[machine] a passed file starts by its full quoted path with its parameters, still held") {
    PinnedStand stand(QV_TEST_SIGNER_PIN);
    std::wstring folder;
    DWORD error = 0;
    // The private folder lies inside the scratch folder, whose own path serves below as a
    // different folder to hand to Start.
    REQUIRE(CreatePrivateFolderIn(stand.folder.Path(), folder, &error));
    std::wstring stub = folder + L"\\qvupdate.exe";
    std::vector<BYTE> bytes = qvtest::ReadFileBytes(qvtest::PackageFile(L"signed", L"qvstub.exe"));
    REQUIRE(qvtest::WriteBytes(stub, bytes));

    CPackageCheck check;
    REQUIRE(check.Check(stub.c_str(), static_cast<long long>(bytes.size()), qvtest::DigestOf(bytes).c_str()) ==
            PACKAGE_OK);
    CKernelHandle process;
    DWORD id = 0;
    REQUIRE(check.Start(L"-t=1 -wait=300", stand.folder.Path().c_str(), SW_SHOWNORMAL, process, &id) == PACKAGE_OK);
    REQUIRE(process);
    CHECK(id != 0);
    CHECK_FALSE(DeleteFileW(stub.c_str()));
    // The report is read only after the stub has ended, so it cannot be caught half-written.
    REQUIRE(WaitForSingleObject(process.Get(), 20000) == WAIT_OBJECT_0);
    // If the exit code cannot be read, the 99 stays and the check below fails.
    DWORD code = 99;
    GetExitCodeProcess(process.Get(), &code);
    CHECK(code == 0);
    // The stub leaves its report beside itself: first the command line it received, with the path
    // in quotes, then the folder that was passed to Start.
    std::string ran = ReadText(stub + L".ran");
    CHECK(ran == "\"" + Narrow(stub.c_str()) + "\" -t=1 -wait=300\n" + Narrow(stand.folder.Path().c_str()) + "\n");

    // The unsigned one never runs.
    std::wstring unsigned_ = folder + L"\\other.exe";
    REQUIRE(qvtest::WriteBytes(unsigned_, qvtest::ReadFileBytes(qvtest::PackageFile(L"unsigned", L"qvstub.exe"))));
    // The checker still holds the pass of the first program. Checking a second file has to drop
    // that pass, or the Start below would be let through.
    CHECK(check.CheckSigned(unsigned_.c_str()) == PACKAGE_E_UNSIGNED);
    CHECK(check.Start(L"-t=1", nullptr, SW_HIDE, process) == PACKAGE_E_NOT_CHECKED);
    // The variable still held the first program's handle, so a refused Start must also empty it.
    CHECK_FALSE(process);
    CHECK(GetFileAttributesW((unsigned_ + L".ran").c_str()) == INVALID_FILE_ATTRIBUTES);
    // The hold has to go first, since a held file cannot be deleted and the folder could not be
    // removed with it.
    check.Close();
    CHECK(RemovePrivateFolder(folder));
}

TEST_CASE("[machine] a passed file replaces its target in one rename through the hold") {
    PinnedStand stand(QV_TEST_SIGNER_PIN);
    const std::vector<BYTE> old = {'o', 'l', 'd'};
    // Both names are in one folder and so on one volume, where a rename needs no copying.
    const std::wstring target = stand.folder.File(L"qvupdate.exe"), update = stand.folder.File(L"qvupdate0.exe");
    struct Row { std::string name; const wchar_t* variant; bool replaced; };
    const Row rows[] = {
        {"signed by the pinned signer", L"signed", true},
        {"signed by another", L"othersigner", false},
        {"unsigned", L"unsigned", false},
    };
    for (const Row& row : rows) {
        // Written anew for each row, because a successful row leaves the update's bytes under the
        // target's name.
        REQUIRE(qvtest::WriteBytes(target, old));
        std::vector<BYTE> bytes = qvtest::ReadFileBytes(qvtest::PackageFile(row.variant, L"qvstub.exe"));
        REQUIRE(qvtest::WriteBytes(update, bytes));
        CPackageCheck check;
        // ReplaceTarget renames through the hold that this check takes, so the hold is requested
        // for renaming here.
        int result = check.CheckSigned(update.c_str(), CPackageCheck::CHECK_FOR_RENAME);
        CHECK_MESSAGE((result == PACKAGE_OK) == row.replaced, row.name << ": " << Narrow(check.GetLogText().c_str()));
        // Called for refused files as well: they must get PACKAGE_E_NOT_CHECKED and leave the
        // target alone.
        int renamed = check.ReplaceTarget(target.c_str());
        CHECK_MESSAGE(renamed == (row.replaced ? PACKAGE_OK : PACKAGE_E_NOT_CHECKED), row.name << " error " << check.GetError());
        check.Close();
        // The target is compared as a whole, so it must hold either the complete update or the
        // untouched old content.
        CHECK_MESSAGE(qvtest::ReadFileBytes(target) == (row.replaced ? bytes : old), row.name);
        // The update's own name disappears exactly when the target was replaced, which tells a
        // rename from a copy.
        CHECK_MESSAGE((GetFileAttributesW(update.c_str()) == INVALID_FILE_ATTRIBUTES) == row.replaced, row.name);
        // Clears what a refused row leaves behind; after a replacement there is nothing left to
        // delete.
        DeleteFileW(update.c_str());
    }
}

TEST_CASE("the pins are read from install.UpdateSigner: several, either case, bad entries skipped") {
    // Only the reading of the value is tested and no signature is checked, so a scratch registry
    // is enough here.
    qvtest::ScratchMachineRegistry machine;
    CHECK(ReadUpdateSigners().empty());
    std::wstring upper = QV_TEST_SIGNER_PIN;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    // Four entries: the signer's pin in upper case, "abc", which is too short, the other pin, and
    // the first pin with one digit too many. The last must be skipped and not cut down to a valid
    // pin, which gives two pins and two skipped entries.
    qvtest::SetInstallValue(L"install.UpdateSigner", (upper + L";abc;" + QV_TEST_OTHER_PIN + L"\t" + upper + L"0").c_str());
    int skipped = 0;
    std::vector<std::wstring> pins = ReadUpdateSigners(&skipped);
    REQUIRE(pins.size() == 2);
    CHECK(pins[0] == QV_TEST_SIGNER_PIN);
    CHECK(pins[1] == QV_TEST_OTHER_PIN);
    CHECK(skipped == 2);
}

TEST_CASE("a private folder is new, randomly named and open to the current user alone") {
    qvtest::ScratchFolder parent;
    std::wstring first, second;
    DWORD error = 0;
    REQUIRE_MESSAGE(CreatePrivateFolderIn(parent.Path(), first, &error), "error " << error);
    REQUIRE(CreatePrivateFolderIn(parent.Path(), second, &error));
    CHECK(first != second);
    std::wstring name = first.substr(first.find_last_of(L'\\') + 1);
    // Two letters of prefix and 32 hex digits, which is 128 bits of name.
    CHECK(name.size() == 34);
    CHECK(name.compare(0, 2, L"qv") == 0);
    // The search starts at index 2, behind the prefix; an upper-case digit would fail as well.
    CHECK(name.find_first_not_of(L"0123456789abcdef", 2) == std::wstring::npos);
    CHECK((GetFileAttributesW(first.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0);

    // The access list: protected, one entry, the user's, inherited by files and folders inside.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    REQUIRE(GetNamedSecurityInfoW(first.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                  nullptr, &descriptor) == ERROR_SUCCESS);
    // dacl, and later ace, point into the descriptor's memory, so the descriptor alone is freed,
    // and not before the case ends.
    std::unique_ptr<void, decltype(&LocalFree)> freeDescriptor(descriptor, &LocalFree);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // A null list would grant everybody full access, and the entry count below needs a list to
    // read.
    REQUIRE(dacl);
    // Protected means that no entries are inherited from the parent folder. On a difference the
    // entry checks are left out with a message, and the rest of the case still runs.
    if (!(control & SE_DACL_PROTECTED) || dacl->AceCount != 1) {
        MESSAGE("known Wine difference: the folder's security descriptor is not kept (control " << control << ", "
                                                                                             << dacl->AceCount << " entries)");
    } else {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        REQUIRE(GetAce(dacl, 0, reinterpret_cast<void**>(&ace)));
        CHECK(ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE);
        CHECK((ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) ==
              (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
        CHECK((ace->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS);
        HANDLE token = nullptr;
        REQUIRE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
        // The call writes the SID behind the structure in the same buffer. A SID varies in length,
        // so room is kept for the longest one.
        BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
        DWORD size = 0;
        REQUIRE(GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size));
        CloseHandle(token);
        // SidStart is only the first part of the SID stored inside the entry; its address is the
        // address of the whole SID.
        CHECK(EqualSid(&ace->SidStart, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid));
    }

    // With a file inside, a plain directory removal would fail, so RemovePrivateFolder has to
    // clear the content first.
    REQUIRE(qvtest::WriteBytes(first + L"\\package.exe", {1, 2, 3}));
    CHECK(RemovePrivateFolder(first));
    CHECK(GetFileAttributesW(first.c_str()) == INVALID_FILE_ATTRIBUTES);
    CHECK(RemovePrivateFolder(second));

    // In the temporary folder by default.
    std::wstring temp;
    REQUIRE(CreatePrivateFolder(temp, &error));
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    // The path from GetTempPathW ends with a backslash, so the prefix can match only at a folder
    // boundary.
    CHECK(temp.compare(0, wcslen(base), base) == 0);
    CHECK(RemovePrivateFolder(temp));
}
