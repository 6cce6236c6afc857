// local_list_bench: the local file list filled from a folder of many files (until it is shown,
// sorted), beside a bare FindFirstFile enumeration of the same folder, measured in one run and
// printed with their ratio. Needs a display (run under Xvfb).
//   local_list_bench [--files N] [--rounds N] [--names]
// --names also times the shell's names of the folder's items alone (parsing and display names),
// the larger part of the list's own work.
#include "bench/BenchClock.h"
#include "control/explorer/LocalFile.h"
#include "ui/DesktopFolder.h"
#include "ui/ShellInterface.h"
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Fills a folder under the temp path with small files and returns its path; the process number in
// the name keeps runs apart. A file that cannot be created is skipped here and shows up at the
// end, when wmain compares the counts with the number asked for.
std::wstring MakeFolder(int files) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[64];
    swprintf(name, 64, L"qvbench-local-%lu", GetCurrentProcessId());
    std::wstring folder = std::wstring(temp) + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    const char bytes[] = "local list bench";
    for (int i = 0; i < files; ++i) {
        wchar_t file[32];
        // Mixed kinds and a shuffled order, as a real folder has.
        static const wchar_t* kinds[] = {L"txt", L"doc", L"jpg", L"zip", L"pdf"};
        // 7919 is prime, so for a file count it does not divide, the remainders give each number
        // below the count once. With 10000 files, i = 1 makes item07919.doc and i = 2 makes
        // item05838.jpg.
        swprintf(file, 32, L"\\item%05d.%s", (i * 7919) % files, kinds[i % 5]);
        HANDLE h = CreateFileW((folder + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        DWORD written = 0;
        // Sizes run from 1 to 16 bytes, which stays inside the 16 characters of the text.
        WriteFile(h, bytes, static_cast<DWORD>((i % 16) + 1), &written, nullptr);
        CloseHandle(h);
    }
    return folder;
}

// Works on a flat folder: the files go first, because RemoveDirectoryW takes only an empty one.
void RemoveFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (data.cFileName[0] != L'.') DeleteFileW((folder + L"\\" + data.cFileName).c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// The bare enumeration: every entry's name, attributes, size and time, as the list shows them.
int Enumerate(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    ULONGLONG sum = 0;
    do {
        if (data.cFileName[0] == L'.') continue;
        ++count;
        sum += data.nFileSizeLow + data.ftLastWriteTime.dwLowDateTime + data.dwFileAttributes;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // Both arms give the count; testing the sum only makes use of it.
    return sum ? count : count;
}

}

// Returns 0 when the last round's list and enumeration both hold the number of files asked for, 2
// when either differs, and 1 when the window or the shell's parsing fails.
int wmain(int argc, wchar_t** argv) {
    int files = 10000, rounds = 3;
    bool names = false;
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--names") == 0) names = true;
        else if (i + 1 < argc && wcscmp(argv[i], L"--files") == 0) files = _wtoi(argv[++i]);
        else if (i + 1 < argc && wcscmp(argv[i], L"--rounds") == 0) rounds = _wtoi(argv[++i]);
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring folder = MakeFolder(files);
    int result = 0;
    {
        // The inner block destroys the list, the window and the shell holders before
        // CoUninitialize runs.
        CWnd parent;
        if (!parent.CreateEx(0, nullptr, L"local list bench", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr)) {
            fwprintf(stderr, L"no window (no display?)\n");
            return 1;
        }
        CLocalFile list;
        list.CreateList(&parent, CRect(0, 0, 700, 500));
        list.InitColumns();

        CDesktopFolder desktop;
        CPidlHolder pidl;
        // ParseDisplayName takes a writable string, so it gets a copy and not the constant path.
        std::wstring name(folder);
        if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, &name[0], nullptr, &pidl, nullptr))) {
            fwprintf(stderr, L"the shell cannot parse %ls\n", folder.c_str());
            return 1;
        }
        CItemIDList parentList;
        parentList.CloneLastParent(pidl.Get());
        CShellInterface<IShellFolder> parentFolder(desktop.Get(), parentList.Get());
        LOCALITEMDATA item(parentFolder.Get(), CItemIDList(pidl.Get()), 0);

        if (names) {
            CShellInterface<IShellFolder> shell(desktop.Get(), pidl.Get());
            CShellInterface<IEnumIDList> children(shell.Get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, parent.GetSafeHwnd());
            // The children are collected before the clock starts, so the loops below time
            // GetDisplayNameOf and the freeing of its strings without the enumeration.
            std::vector<CPidlHolder> all;
            CPidlHolder child;
            ULONG fetched = 0;
            while (children->Next(1, &child, &fetched) == S_OK) all.emplace_back(CItemIDList::ILClone(child.Get()));
            for (int flags : {int(SHGDN_INFOLDER | SHGDN_FORPARSING), int(SHGDN_INFOLDER)}) {
                LARGE_INTEGER a = Now();
                for (auto& p : all) {
                    STRRET str{};
                    shell->GetDisplayNameOf(p.Get(), static_cast<SHGDNF>(flags), &str);
                    // Only this form of the result hands over allocated memory; the others keep
                    // the text in the structure or refer to the item's id list.
                    if (str.uType == STRRET_WSTR) CoTaskMemFree(str.pOleStr);
                }
                wprintf(L"  %ls names alone: %.4f s\n", flags == SHGDN_INFOLDER ? L"display" : L"parsing", Seconds(a, Now()));
            }
        }
        std::vector<double> bare, filled;
        int rows = 0, entries = 0;
        for (int round = 0; round < rounds; ++round) {
            LARGE_INTEGER a = Now();
            entries = Enumerate(folder);
            // One reading ends the enumeration and starts the list, so nothing falls between the
            // two times.
            LARGE_INTEGER b = Now();
            rows = list.FillFolder(&item);
            // UpdateWindow has the paint done before it returns, so the next reading includes it.
            list.UpdateWindow();  // shown: the rows painted
            LARGE_INTEGER c = Now();
            bare.push_back(Seconds(a, b));
            filled.push_back(Seconds(b, c));
        }
        std::sort(bare.begin(), bare.end());
        std::sort(filled.begin(), filled.end());
        const double bareBest = bare.front(), filledBest = filled.front();
        wprintf(L"folder of %d files, %d rounds (best of each)\n", files, rounds);
        wprintf(L"  FindFirstFile enumeration: %d entries in %.4f s\n", entries, bareBest);
        wprintf(L"  local list filled:         %d rows in %.4f s\n", rows, filledBest);
        // 0.020 s against 0.500 s prints 25.0; a bare time of zero prints 0.0 instead of dividing.
        wprintf(L"  ratio: %.1f\n", bareBest > 0 ? filledBest / bareBest : 0.0);
        if (rows != files || entries != files) result = 2;
    }
    RemoveFolder(folder);
    CoUninitialize();
    return result;
}
