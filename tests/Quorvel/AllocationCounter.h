#pragma once
// Counts heap allocations made anywhere in the process (the loaded plug-in
// module included) while counting is switched on. The executable replaces the
// global allocation functions and exports them, so a module loaded later binds
// to them. The C allocator is counted too, except under the address sanitizer,
// which owns it.

namespace qvtest
{

void CountAllocations(bool on);
void ResetAllocationCount();
long AllocationCount();

}  // namespace qvtest
