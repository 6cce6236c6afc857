#pragma once
// Tells whether one heap block, allocated anywhere in the test program, is given back with delete.
namespace deletewatch {

void Watch(const void* block);
bool Freed();
void Stop();

}
