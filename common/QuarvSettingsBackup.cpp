// The entries of the backup schedule: one record line each under "backup\".
#include "common/QuarvSettings.h"
#include "common/QuarvParse.h"
#include <cwchar>

namespace {

const wchar_t kBackupKey[] = L"backup\\";
const DWORD kEntryCapacity = 1024;

CString EntryName(int number) {
    CString name;
    name.Format(L"backup.%04d", number);
    return name;
}

}

void CQuarvSettings::GetBackup(int number, CQuarvParse* record) {
    if (!record) return;
    record->Reset();
    // One spare zero byte after the capacity: an entry of exactly 1024 bytes still ends.
    char buffer[kEntryCapacity + 1] = {};
    DWORD read = 0;
    // An entry larger than the buffer does not read at all, so the record stays reset.
    if (!GetRegistry(kBackupKey, EntryName(number), buffer, kEntryCapacity, &read) || read == 0) return;
    record->Parse(buffer, static_cast<int>(read));
}

void CQuarvSettings::SetBackup(int number, CQuarvParse* record) {
    if (!record) return;
    int length = record->GetLength();
    SetRegistry(kBackupKey, EntryName(number), record->GetText(), static_cast<DWORD>(length > 0 ? length : 0));
}

int CQuarvSettings::DelBackup(int number) { return DelRegistry(kBackupKey, EntryName(number)); }
