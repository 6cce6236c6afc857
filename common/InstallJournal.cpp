/*
 * Replaces a set of files in one folder and keeps a record by which an install stopped midway can
 * be undone. AddFile and AddData queue entries; Install first settles what an earlier run left,
 * checks the targets, writes the journal, stages the new files beside their targets and then swaps
 * them in one by one, with backups of the old ones. Renaming the journal to the commit name is the
 * turning point: before it UndoLeftJournal goes back to the old files, after it only clean-up
 * remains.
 */
#include "common/InstallJournal.h"
#include "common/Sha256.h"
#include "frame/UniqueHandle.h"
#include <algorithm>
#include <cstdio>
#include <cwctype>

// One file under two names: found as the journal it means that the install has to be undone, found
// as the commit mark it means that only clean-up is left.
const wchar_t kInstallJournalName[] = L"qvinstall.journal";
const wchar_t kInstallCommitName[] = L"qvinstall.done";

namespace {

// Both are appended to the target's full path, which keeps the staged file and the backup in the
// target's own folder, so swapping and restoring are renames within one folder.
const wchar_t kStagedSuffix[] = L".qvnew";
const wchar_t kBackupSuffix[] = L".qvold";
const wchar_t kJournalTemp[] = L"qvinstall.journal.tmp";
const char kJournalHeader[] = "qvinstall 1";
const char kJournalEnd[] = "end";
const DWORD kMaxJournalBytes = 4 * 1024 * 1024;
const DWORD kBlock = 1024 * 1024;

// One journal line: 'R' a target that existed (its backup is put back), 'N' one the install adds.
struct JournalLine {
    wchar_t kind;
    std::wstring target;
};

std::wstring Number(const wchar_t* format, DWORD value) {
    wchar_t text[64];
    swprintf(text, 64, format, value);
    return text;
}

std::wstring ErrorText(DWORD error) { return Number(L", error %lu", error); }

// A path below the folder: parts separated by '\' or '/', none empty, "." or "..", none ending in
// a dot or blank, no drive, no characters that Windows reserves.
bool IsPlainRelativePath(const std::wstring& target) {
    if (target.empty() || target.size() > 1024) return false;
    size_t start = 0;
    // Runs once more when start equals the size, so a path ending in a separator yields an empty
    // last part and is refused; a leading separator yields an empty first part.
    while (start <= target.size()) {
        size_t end = target.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = target.size();
        std::wstring part = target.substr(start, end - start);
        // The test for a final dot also covers "." and "..".
        if (part.empty() || part.back() == L'.' || part.back() == L' ') return false;
        for (wchar_t c : part)
            if (c < 0x20 || wcschr(L"<>:\"|?*", c)) return false;
        start = end + 1;
    }
    return true;
}

std::wstring Join(const std::wstring& folder, const std::wstring& target) {
    std::wstring path = folder + L"\\" + target;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

bool IsFile(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const std::wstring& path) {
    // An absent file counts as removed, which lets an undo or clean-up be repeated after it was
    // cut short. For a file that is there the attributes are reset first, since DeleteFileW fails
    // on a read-only file.
    if (!IsFile(path)) return true;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return ::DeleteFileW(path.c_str()) != FALSE;
}

// Two names of one file (a hard link of it).
bool SameFile(const std::wstring& a, const std::wstring& b) {
    // Attribute access with full sharing can also open files that are in use; a failed open makes
    // the answer false.
    auto open = [](const std::wstring& path) {
        return CKernelHandle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
    };
    CKernelHandle first = open(a), second = open(b);
    BY_HANDLE_FILE_INFORMATION one{}, two{};
    // Hard links of one file share its volume serial number and file index.
    return first && second && ::GetFileInformationByHandle(first.Get(), &one) &&
           ::GetFileInformationByHandle(second.Get(), &two) && one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
           one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
}

// For a\b\c.dll this creates a, then a\b, below the folder. The results are ignored because a
// folder may exist already; a real failure shows when WriteChecked cannot create the staged file.
void MakeParentFolders(const std::wstring& folder, const std::wstring& target) {
    std::wstring path = folder;
    size_t start = 0, end;
    while ((end = target.find_first_of(L"\\/", start)) != std::wstring::npos) {
        path += L"\\" + target.substr(start, end - start);
        ::CreateDirectoryW(path.c_str(), nullptr);
        start = end + 1;
    }
}

bool WriteAll(HANDLE file, const BYTE* data, size_t size) {
    while (size > 0) {
        DWORD part = size > kBlock ? kBlock : static_cast<DWORD>(size), written = 0;
        if (!::WriteFile(file, data, part, &written, nullptr) || written != part) return false;
        data += part;
        size -= part;
    }
    return true;
}

// Writes the content (a file's, or a block of memory) into a new file, flushes it and reads it
// back: INSTALL_OK only when what is on the disk is what was given.
int WriteChecked(const std::wstring& path, const std::wstring& source, const BYTE* data, size_t size,
                 std::wstring& log) {
    // On failure the output is left behind for others to remove: a staged file goes in Rollback,
    // the journal's temporary file in the next UndoLeftJournal.
    CKernelHandle input;
    if (!source.empty()) {
        // Sharing only reading keeps others from writing to the source while it is copied.
        input.Reset(::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!input) {
            log = L"source [" + source + L"] cannot be opened" + ErrorText(::GetLastError());
            return INSTALL_E_SOURCE;
        }
    }
    CKernelHandle output(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output) {
        log = L"[" + path + L"] cannot be created" + ErrorText(::GetLastError());
        return INSTALL_E_WRITE;
    }
    // Fed with the same blocks that are written, so the source is read once and a large file need
    // not fit in memory.
    CSha256 hash;
    if (input) {
        std::vector<BYTE> block(kBlock);
        for (;;) {
            DWORD read = 0;
            if (!::ReadFile(input.Get(), block.data(), kBlock, &read, nullptr)) {
                log = L"source [" + source + L"] cannot be read" + ErrorText(::GetLastError());
                return INSTALL_E_SOURCE;
            }
            if (read == 0) break;
            hash.Update(block.data(), read);
            if (!WriteAll(output.Get(), block.data(), read)) {
                log = L"[" + path + L"] cannot be written" + ErrorText(::GetLastError());
                return INSTALL_E_WRITE;
            }
        }
    } else {
        hash.Update(data, size);
        if (!WriteAll(output.Get(), data, size)) {
            log = L"[" + path + L"] cannot be written" + ErrorText(::GetLastError());
            return INSTALL_E_WRITE;
        }
    }
    if (!::FlushFileBuffers(output.Get())) {
        log = L"[" + path + L"] cannot be flushed" + ErrorText(::GetLastError());
        return INSTALL_E_WRITE;
    }
    BYTE given[CSha256::DIGEST_SIZE], written[CSha256::DIGEST_SIZE];
    if (!hash.Finish(given) || !Sha256OfFile(output.Get(), written, nullptr) ||
        !std::equal(given, given + CSha256::DIGEST_SIZE, written)) {
        log = L"[" + path + L"] does not read back as written";
        return INSTALL_E_VERIFY;
    }
    return INSTALL_OK;
}

std::string ToUtf8(const std::wstring& text) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    // Invalid UTF-8 makes the length 0, so the result is empty and ReadJournal refuses the line
    // through IsPlainRelativePath.
    int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

// Written whole beside its place and renamed there, so a journal is never found half-written.
bool WriteJournal(const std::wstring& folder, const std::vector<JournalLine>& lines, std::wstring& log) {
    // The text is the header, one line of kind, tab and target for each file, and the end line,
    // each closed by CR LF; the end line lets ReadJournal notice a text that was cut off.
    std::string text = std::string(kJournalHeader) + "\r\n";
    for (const JournalLine& line : lines) text += std::string(1, static_cast<char>(line.kind)) + "\t" + ToUtf8(line.target) + "\r\n";
    text += std::string(kJournalEnd) + "\r\n";
    std::wstring temp = folder + L"\\" + kJournalTemp, journal = folder + L"\\" + kInstallJournalName;
    int result = WriteChecked(temp, std::wstring(), reinterpret_cast<const BYTE*>(text.data()), text.size(), log);
    if (result != INSTALL_OK) return false;
    if (!::MoveFileExW(temp.c_str(), journal.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        log = L"journal [" + journal + L"] cannot be put in place" + ErrorText(::GetLastError());
        RemoveFile(temp);
        return false;
    }
    return true;
}

// False when the file is there but not a journal of ours (damaged, or not ours to trust).
bool ReadJournal(const std::wstring& path, std::vector<JournalLine>& lines, std::wstring& log) {
    CKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    // The limit bounds the memory taken for a file that may not be a journal, and keeps the size
    // within the DWORD that ReadFile takes.
    if (!file || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxJournalBytes) {
        log = L"journal [" + path + L"] cannot be read" + ErrorText(::GetLastError());
        return false;
    }
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() && (!::ReadFile(file.Get(), &text[0], static_cast<DWORD>(text.size()), &read, nullptr) ||
                          read != text.size())) {
        log = L"journal [" + path + L"] cannot be read" + ErrorText(::GetLastError());
        return false;
    }
    std::vector<std::string> rows;
    size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        rows.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // A text cut short fails: without its last CR LF start stops before the size, and without the
    // end row the last row does not match.
    bool good = start == text.size() && rows.size() >= 2 && rows.front() == kJournalHeader && rows.back() == kJournalEnd;
    for (size_t i = 1; good && i + 1 < rows.size(); ++i) {
        const std::string& row = rows[i];
        JournalLine line{static_cast<wchar_t>(row.empty() ? 0 : row[0]), FromUtf8(row.size() > 2 ? row.substr(2) : "")};
        // The path is checked again because it comes from the disk here, and an undo deletes and
        // renames what these lines name. The shortest good row has three characters: the kind, a
        // tab and a one-letter name.
        good = row.size() > 2 && (row[0] == 'R' || row[0] == 'N') && row[1] == '\t' && IsPlainRelativePath(line.target);
        if (good) lines.push_back(line);
    }
    if (!good) log = L"journal [" + path + L"] is damaged; nothing was undone";
    return good;
}

// Puts one target back as it was before the install: the staged file goes, the backup (if any)
// returns by one replacing rename; a target that the install added goes.
bool RestoreTarget(const std::wstring& folder, const JournalLine& line, std::wstring& log) {
    std::wstring target = Join(folder, line.target);
    std::wstring staged = target + kStagedSuffix, backup = target + kBackupSuffix;
    // A failure here is remembered but does not keep the target itself from being restored.
    bool ok = RemoveFile(staged);
    if (line.kind == L'R') {
        // Without a backup the target was not swapped yet, or an earlier undo has put it back
        // already, so it is left alone.
        if (IsFile(backup)) {
            // The backup may still be a second name of the untouched target (killed before the
            // swap, or the target in use): then dropping the name is the whole restore.
            bool restored = SameFile(backup, target) ||
                            ::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            if (!restored) {
                log += L"[" + target + L"] cannot be put back" + ErrorText(::GetLastError()) + L"; ";
                return false;
            }
            ok = RemoveFile(backup) && ok;
        }
    } else {
        // Once the file is gone, a target a\b\c.dll makes the loop try a\b, then a, and stop at
        // the first folder that cannot be removed.
        ok = RemoveFile(target) && ok;
        // Folders made for an added file go when they are empty again (a folder in use stays).
        for (size_t end = line.target.find_last_of(L"\\/"); ok && end != std::wstring::npos && end > 0;
             end = line.target.find_last_of(L"\\/", end - 1))
            if (!::RemoveDirectoryW(Join(folder, line.target.substr(0, end)).c_str())) break;
    }
    if (!ok) log += L"[" + target + L"] leaves a file behind" + ErrorText(::GetLastError()) + L"; ";
    return ok;
}

bool RestoreAll(const std::wstring& folder, const std::vector<JournalLine>& lines, std::wstring& log) {
    bool ok = true;
    // RestoreTarget stands to the left of && so that it runs for every line, even after one has
    // failed.
    for (const JournalLine& line : lines) ok = RestoreTarget(folder, line, log) && ok;
    std::wstring journal = folder + L"\\" + kInstallJournalName;
    // The journal goes last, and only when every target was restored, so a failed or interrupted
    // undo can be run again from it.
    if (ok && !RemoveFile(journal)) {
        log += L"journal [" + journal + L"] cannot be removed" + ErrorText(::GetLastError()) + L"; ";
        ok = false;
    }
    return ok;
}

// All files are in: only the backups and the commit mark remain to go.
bool FinishCommit(const std::wstring& folder, const std::vector<JournalLine>& lines, std::wstring& log) {
    bool ok = true;
    for (const JournalLine& line : lines) {
        std::wstring target = Join(folder, line.target);
        if (!RemoveFile(target + kBackupSuffix) || !RemoveFile(target + kStagedSuffix)) {
            log += L"backup of [" + target + L"] cannot be removed" + ErrorText(::GetLastError()) + L"; ";
            ok = false;
        }
    }
    std::wstring commit = folder + L"\\" + kInstallCommitName;
    // The commit mark goes last because it is what makes the next UndoLeftJournal repeat an
    // unfinished clean-up.
    if (ok && !RemoveFile(commit)) {
        log += L"[" + commit + L"] cannot be removed" + ErrorText(::GetLastError()) + L"; ";
        ok = false;
    }
    return ok;
}

std::wstring FullFolder(const std::wstring& folder) {
    wchar_t full[MAX_PATH * 4];
    DWORD length = folder.empty() ? 0 : ::GetFullPathNameW(folder.c_str(), MAX_PATH * 4, full, nullptr);
    // A length at or above the buffer's is the size needed and not a path. Like an empty folder it
    // gives an empty string, which Install refuses and UndoLeftJournal takes as nothing to do.
    if (length == 0 || length >= MAX_PATH * 4) return std::wstring();
    std::wstring path(full);
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

}

// Returns 0 when nothing was left, 1 when the leftovers were settled and INSTALL_E_LEFT when they
// could not be. A given log is overwritten in each case, with an empty text when there is nothing
// to tell.
int UndoLeftJournal(const std::wstring& folder, std::wstring* log) {
    std::wstring text, base = FullFolder(folder);
    int result = 0;
    if (!base.empty()) {
        RemoveFile(base + L"\\" + kJournalTemp);  // never renamed into place: nothing was swapped
        std::wstring commit = base + L"\\" + kInstallCommitName, journal = base + L"\\" + kInstallJournalName;
        std::vector<JournalLine> lines;
        // Install makes the commit mark only after the last swap, so the work is carried forward
        // here; the journal under its own name means that the install stopped earlier, so it is
        // taken back.
        if (IsFile(commit)) {
            result = ReadJournal(commit, lines, text) && FinishCommit(base, lines, text) ? 1 : INSTALL_E_LEFT;
            if (result == 1) text = L"a finished install had its backups removed";
        } else if (IsFile(journal)) {
            result = ReadJournal(journal, lines, text) && RestoreAll(base, lines, text) ? 1 : INSTALL_E_LEFT;
            if (result == 1) text = Number(L"an unfinished install of %lu files was undone", static_cast<DWORD>(lines.size()));
        }
    }
    if (log) *log = text;
    return result;
}

// The path is made absolute once, so a later change of the current directory does not move the
// installation folder.
CInstallJournal::CInstallJournal(const std::wstring& folder) : m_folder(FullFolder(folder)) {}

void CInstallJournal::AddFile(const std::wstring& target, const std::wstring& sourcePath) {
    Entry entry;
    entry.target = target;
    // An empty source would make WriteChecked take the entry for a block of memory; "?" is no
    // valid file name, so Install fails with INSTALL_E_SOURCE instead.
    entry.source = sourcePath.empty() ? std::wstring(L"?") : sourcePath;
    m_entries.push_back(entry);
}

void CInstallJournal::AddData(const std::wstring& target, const void* data, size_t size) {
    Entry entry;
    entry.target = target;
    // Only the pointer is kept, so the caller's block has to stay valid and unchanged until
    // Install returns; a null pointer gives an empty file.
    entry.data = static_cast<const BYTE*>(data);
    entry.size = data ? size : 0;
    m_entries.push_back(entry);
}

int CInstallJournal::Fail(int code, const std::wstring& what, DWORD error) {
    // Replaces the whole log, so it has to come before Rollback, which only appends. An error of 0
    // adds no number.
    m_log = what + (error ? ErrorText(error) : std::wstring());
    return code;
}

int CInstallJournal::Rollback(int code) {
    std::vector<JournalLine> lines;
    // Lists the same lines as the journal, including entries not reached yet; existed was set for
    // all of them before the journal was written.
    for (const Entry& entry : m_entries) lines.push_back(JournalLine{entry.existed ? L'R' : L'N', entry.target});
    std::wstring text;
    if (!RestoreAll(m_folder, lines, text)) m_log += L"; undoing failed: " + text + L"the journal is kept";
    return code;
}

int CInstallJournal::Install() {
    m_log.clear();
    DWORD attributes = m_folder.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(m_folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(INSTALL_E_FOLDER, L"installation folder [" + m_folder + L"] is not a folder", 0);
    std::wstring left;
    // Has to come before the checks below: an undo changes which targets exist, and the new
    // journal would replace the old one.
    if (UndoLeftJournal(m_folder, &left) < 0) return Fail(INSTALL_E_LEFT, left, 0);

    std::vector<std::wstring> seen;
    for (Entry& entry : m_entries) {
        // The key makes different spellings of one file equal: "Bin/A.dll" and "bin\a.dll" both
        // become "bin\a.dll", and the second is refused, since the two would share one staged file
        // and one backup.
        std::wstring key = entry.target;
        std::replace(key.begin(), key.end(), L'/', L'\\');
        std::transform(key.begin(), key.end(), key.begin(), [](wchar_t c) { return static_cast<wchar_t>(towlower(c)); });
        if (!IsPlainRelativePath(entry.target) || std::find(seen.begin(), seen.end(), key) != seen.end())
            return Fail(INSTALL_E_TARGET, L"target [" + entry.target + L"] is not usable", 0);
        seen.push_back(key);
        std::wstring target = Join(m_folder, entry.target);
        attributes = ::GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Fail(INSTALL_E_TARGET, L"target [" + target + L"] is a folder", 0);
        // Decides between 'R' and 'N', and so whether an undo puts a backup back or deletes the
        // target; it has to be read before anything is swapped.
        entry.existed = attributes != INVALID_FILE_ATTRIBUTES;
        // Left by something that kept no journal: never taken for ours.
        RemoveFile(target + kStagedSuffix);
        // RestoreTarget renames a backup that it finds over the target, so an old one left here
        // could replace newer content during an undo.
        RemoveFile(target + kBackupSuffix);
    }

    std::vector<JournalLine> lines;
    for (const Entry& entry : m_entries) lines.push_back(JournalLine{entry.existed ? L'R' : L'N', entry.target});
    // The journal has to be in place before the first staged file, as a later run knows only from
    // it what to undo. A failure here needs no Rollback, because no file has been staged or
    // swapped yet.
    if (!WriteJournal(m_folder, lines, m_log)) return INSTALL_E_JOURNAL;

    // Every new file beside its target first: nothing is swapped until all are written.
    for (const Entry& entry : m_entries) {
        MakeParentFolders(m_folder, entry.target);
        std::wstring staged = Join(m_folder, entry.target) + kStagedSuffix;
        int result = WriteChecked(staged, entry.source, entry.data, entry.size, m_log);
        if (result != INSTALL_OK) return Rollback(result);
    }

    int swapped = 0;
    for (const Entry& entry : m_entries) {
        std::wstring target = Join(m_folder, entry.target);
        std::wstring staged = target + kStagedSuffix, backup = target + kBackupSuffix;
        // The backup is a second name of the old file (a copy where links are not possible), so
        // the target never goes missing: the new file replaces it in one rename.
        // A target held without sharing deletion (a running program's file) cannot be replaced:
        // found before its backup is made, since a second name of it could not be removed either.
        if (entry.existed) {
            // Asks for the DELETE access that replacing the file needs; the handle closes at the
            // end of this block, before the link and the rename.
            CKernelHandle probe(::CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
            if (!probe) {
                Fail(INSTALL_E_SWAP, L"[" + target + L"] cannot be replaced", ::GetLastError());
                return Rollback(INSTALL_E_SWAP);
            }
        }
        if (entry.existed && !::CreateHardLinkW(backup.c_str(), target.c_str(), nullptr)) {
            std::wstring text;
            if (WriteChecked(backup, target, nullptr, 0, text) != INSTALL_OK) {
                Fail(INSTALL_E_SWAP, L"[" + target + L"] cannot be backed up: " + text, 0);
                return Rollback(INSTALL_E_SWAP);
            }
        }
        if (!::MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            Fail(INSTALL_E_SWAP, L"[" + target + L"] cannot be replaced", ::GetLastError());
            return Rollback(INSTALL_E_SWAP);
        }
        ++swapped;
        // When the hook returns false, Install leaves without Rollback, and the journal, staged
        // files and backups stay as if the program had ended here; the next UndoLeftJournal takes
        // them up. The count passed starts at 1.
        if (m_hook && !m_hook(swapped, m_hookContext)) return Fail(INSTALL_E_ABANDONED, L"stopped by the hook", 0);
    }

    // All are in: mark the journal done, then drop the backups.
    std::wstring journal = m_folder + L"\\" + kInstallJournalName, commit = m_folder + L"\\" + kInstallCommitName;
    // The backups are all still there at this point, so a failed rename can be answered by rolling
    // back every target.
    if (!::MoveFileExW(journal.c_str(), commit.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(INSTALL_E_JOURNAL, L"journal [" + journal + L"] cannot be committed", ::GetLastError());
        return Rollback(INSTALL_E_JOURNAL);
    }
    std::wstring text;
    // The new files are in by now, so a backup that cannot be removed is no failure: the result
    // stays INSTALL_OK, and the commit mark stays for the next UndoLeftJournal.
    if (!FinishCommit(m_folder, lines, text)) m_log = L"installed; " + text + L"removed at the next start";
    return INSTALL_OK;
}
