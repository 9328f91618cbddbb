#pragma once
// The x87 extended format (sign, 15-bit exponent, 64-bit significand) in software, for targets
// whose `long double` is something else (WebAssembly: IEEE binary128) and whose floating point
// has no exception flags.
//
// A SoftExtended holds its value in an IEEE binary128, which represents every extended value
// exactly. Each operation computes the exact result in integers and rounds it once to a 64-bit
// significand, to nearest with ties to even, as the x87 unit does with its precision control at
// 64 bits. Comparisons and conversions to float and double are those of the binary128 value,
// which are exact or rounded once. Values below 2^-16382 (extended subnormals) are not modelled:
// nothing the programs compute comes near them.
//
// The operations keep their own exception flags, as the hardware would: Overflow for a finite
// result beyond the range, DivisionByZero for a finite value divided by zero, Invalid for a NaN
// made from numbers (inf - inf, 0 * inf, 0 / 0). The flags belong to the thread.

#include <cstdint>

namespace kalm {

#if defined(__wasm__)
using Binary128 = long double;
#else
__extension__ typedef __float128 Binary128;
#endif

enum SoftFlag : unsigned {
    SoftInvalid = 1,
    SoftDivisionByZero = 2,
    SoftOverflow = 4,
};

unsigned softExceptionFlags();
void clearSoftExceptionFlags();

class SoftExtended {
public:
    constexpr SoftExtended() = default;
    // Exact: every float, double and integer of up to 64 bits is an extended value.
    SoftExtended(float value) : value_(value) {}         // NOLINT(google-explicit-constructor)
    SoftExtended(double value) : value_(value) {}        // NOLINT(google-explicit-constructor)
    SoftExtended(int value) : value_(value) {}           // NOLINT(google-explicit-constructor)
    SoftExtended(std::uint64_t value) : value_(value) {} // NOLINT(google-explicit-constructor)

    // Rounded once, to nearest.
    explicit operator float() const { return static_cast<float>(value_); }
    explicit operator double() const { return static_cast<double>(value_); }

    // The value itself, for tests and for the functions below.
    static SoftExtended fromBinary128(Binary128 exactValue);
    static SoftExtended quietNaN();
    static SoftExtended infinity();
    Binary128 binary128() const { return value_; }

    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b);
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a) { return fromBinary128(-a.value_); }
    SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }

    // Quiet comparisons: a NaN compares unordered and raises nothing.
    friend bool operator==(SoftExtended a, SoftExtended b) { return a.value_ == b.value_; }
    friend bool operator!=(SoftExtended a, SoftExtended b) { return a.value_ != b.value_; }
    friend bool operator<(SoftExtended a, SoftExtended b) { return a.value_ < b.value_; }
    friend bool operator>(SoftExtended a, SoftExtended b) { return a.value_ > b.value_; }
    friend bool operator<=(SoftExtended a, SoftExtended b) { return a.value_ <= b.value_; }
    friend bool operator>=(SoftExtended a, SoftExtended b) { return a.value_ >= b.value_; }

private:
    Binary128 value_ = 0;
};

bool isNaN(SoftExtended x);
bool isFinite(SoftExtended x);
bool signBit(SoftExtended x);
SoftExtended absolute(SoftExtended x);
// To an integral value, ties to even.
SoftExtended nearbyInteger(SoftExtended x);
// x^(p/q) for a finite x > 0 and p, q >= 1: the exact value rounded to the 64-bit significand
// (from an approximation within 2^-100 relative). ln x for x > 0: as the x87 unit forms it (see
// the definition).
SoftExtended rationalPower(SoftExtended x, int p, int q);
SoftExtended naturalLog(SoftExtended x);

} // namespace kalm
