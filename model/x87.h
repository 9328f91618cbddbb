#pragma once
// Every x87 and SSE instruction the programs issue themselves: the three operations of the
// model, the exception flags and rounding mode of the fault model, the control words that the
// library saves and restores around a call, and the precision control a Windows console sets.
//
// What keeping libm.so out of the programs costs: these instructions written out here (the
// same, in the same order, as glibc's nearbyintl, logl, sqrtl, fetestexcept, feclearexcept and
// fesetround; tests/x87_operations_test.cpp holds them to glibc's bits and flags), three link
// options in programs/CMakeLists.txt, and a look at each program's dynamic section after its
// link, which fails the build when libm.so or any other library but libc.so.6 comes back.
//
// Native x86 builds only; the web build has the software extended format instead.

#include <cmath>
#include <cstdint>

namespace kalm::x87 {

// The flags of the status word and of MXCSR, which have the same bit positions.
inline constexpr unsigned invalidFlag = 0x01;
inline constexpr unsigned divisionByZeroFlag = 0x04;
inline constexpr unsigned overflowFlag = 0x08;
inline constexpr unsigned allFlags = 0x3F;

// The environment as fnstenv stores it and fldenv loads it, with the status word (the exception
// flags) where it can be changed in between.
struct Environment {
    unsigned short control, unused1, status, unused2;
    unsigned char rest[20];
};

// frndint in the current mode (to nearest, ties to even) with the environment put back, so that
// only an invalid operation stays raised: unlike lrint, nothing for a value out of range.
inline long double nearbyInteger(long double x) {
    Environment environment{};
    // One block: the environment put back must hold the stack that the result is on.
    asm volatile("fnstenv %1\n\t"
                 "frndint\n\t"
                 "fnstsw %%ax\n\t"
                 "andw $1, %%ax\n\t"
                 "orw %%ax, %2\n\t"
                 "fldenv %1"
                 : "+t"(x), "+m"(environment), "+m"(environment.status)
                 :
                 : "ax");
    return x;
}

// ln 2 * log2 x; within 0.29 of 1, ln 2 * log2(1 + (x - 1)), which keeps the digits of a small
// x - 1. ln(1) is +0.
inline long double naturalLog(long double x) {
    constexpr long double ln2 = 0xb.17217f7d1cf79acp-4L; // as the unit's own constant holds it
    long double result;
    long double fromOne = x - 1.0;
    if (!(std::fabs(fromOne) > 0.29)) {
        fromOne = fromOne == 0 ? 0.0L : fromOne;
        asm("fyl2xp1" : "=t"(result) : "0"(fromOne), "u"(ln2) : "st(1)");
    } else {
        asm("fyl2x" : "=t"(result) : "0"(x), "u"(ln2) : "st(1)");
    }
    return result;
}

// Correctly rounded; x is not below zero.
inline long double squareRoot(long double x) {
    asm("fsqrt" : "+t"(x));
    return x;
}

// The given flags raised in either unit.
inline unsigned raisedFlags(unsigned flags) {
    unsigned short status = 0;
    unsigned int mxcsr = 0;
    asm volatile("fnstsw %0" : "=m"(status));
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    return (status | mxcsr) & flags & allFlags;
}

// The given flags cleared in both units, the others kept.
inline void clearFlags(unsigned flags) {
    Environment environment{};
    unsigned int mxcsr = 0;
    const auto kept = static_cast<unsigned short>(allFlags & ~flags);
    asm volatile("fnstenv %0\n\t"
                 "andw %2, %1\n\t"
                 "fldenv %0"
                 : "+m"(environment), "+m"(environment.status)
                 : "r"(kept));
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr &= ~(flags & allFlags);
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

// The control word: precision control in bits 8-9 (11: the 64-bit significand), rounding
// control in bits 10-11 (00: to nearest), the exception masks in bits 0-5.
inline std::uint16_t controlWord() {
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

// The mode setters clobber memory, so that an operand read after a change of mode is loaded,
// and operated on, only after it.
inline void setControlWord(std::uint16_t word) {
    asm volatile("fldcw %0" : : "m"(word) : "memory");
}

inline std::uint16_t statusWord() {
    std::uint16_t word = 0;
    asm volatile("fnstsw %0" : "=m"(word));
    return word;
}

// The SSE unit's control and status register: flags in bits 0-5, masks in 7-12, rounding
// control in 13-14.
inline std::uint32_t mxcsr() {
    std::uint32_t word = 0;
    asm volatile("stmxcsr %0" : "=m"(word));
    return word;
}

inline void setMxcsr(std::uint32_t word) {
    asm volatile("ldmxcsr %0" : : "m"(word) : "memory");
}

// The x87 exception flags cleared (fldenv alone can set them).
inline void clearX87Flags() {
    asm volatile("fnclex" : : : "memory");
}

// Rounding to nearest in both units, the rest of their modes kept.
inline void roundToNearest() {
    setControlWord(static_cast<std::uint16_t>(controlWord() & ~0x0C00U));
    setMxcsr(mxcsr() & ~0x6000U);
}

} // namespace kalm::x87
