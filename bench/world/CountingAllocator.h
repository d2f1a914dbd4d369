#pragma once

// Every heap allocation through operator new in this program is counted, so
// that a benchmark can tell how many one step or one frame makes.
long heapAllocations();
