/*
 * Makes repeatable pseudo-random test bytes from a seed and moves them to and from files in binary
 * mode, so that line ends are not translated.
 */
#include "tests/support/TestData.h"
#include <windows.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace qvtest {

std::string Bytes(size_t size, unsigned seed) {
    // The engine turns a seed of 0 into 1, so without the increment seeds 0 and 1 would give the
    // same bytes.
    std::minstd_rand generator(seed + 1);
    std::string bytes(size, '\0');
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(generator() >> 7); });
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool MakeFolder(const std::wstring& path) {
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}
