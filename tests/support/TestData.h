#pragma once
// Files of test data: bytes that differ from file to file and from place to place, written and
// read back whole. No test framework inside: the benchmarks use them too.
#include <string>

namespace qvtest {

std::string Bytes(size_t size, unsigned seed);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// The whole file; "<missing>" when it cannot be read.
std::string ReadBytes(const std::wstring& path);
// The folder, made when it is not there yet.
bool MakeFolder(const std::wstring& path);

}
