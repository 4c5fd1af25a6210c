// The instruction set the span loops of a translation unit are compiled for,
// as a namespace of their own. The portable routines (span_direct.cpp) and
// the AVX-512 ones (span_vector.cpp) are built from the same templates and
// inline functions; under one name, the linker would keep one copy of each
// for both, and the portable routines could then run AVX-512 code on a
// processor without it. Internal to the span routines.
#pragma once

// The AVX-512 unit defines CORV_SPAN_AVX512 before its first include.
#if defined(CORV_SPAN_AVX512)
#define CORV_SPAN_ISA avx512
#define CORV_SPAN_WIDE 1
#else
#define CORV_SPAN_ISA portable
#define CORV_SPAN_WIDE 0
#endif
