/*
 * kalm: how much longer a half-wave antenna element must be when it is fixed to a metal boom.
 *
 * A half-wave element fixed to a metal boom, as the elements of a Yagi antenna are, resonates
 * at another length than in free space. Given the mounting way, the frequency and the
 * dimensions, kalm gives the lengthening to add to the element's free-space length, the
 * recommended interval of each dimension (where the model's regression fits hold) and whether
 * each dimension lies outside it. The numbers are those of the KALMEN and KALMIR programs, to
 * the last digit.
 *
 * Units: frequency in MHz, every length in mm. Quantities are single precision (float), as the
 * programs store them.
 *
 * Every function returns a kalm_status and never aborts or throws. On an error it fills the
 * caller's kalm_error, if one is given, and leaves the output untouched. The library allocates
 * nothing, keeps no state and may be called from any number of threads at once. A call leaves
 * the caller's floating-point environment (rounding mode, exception flags, x87 precision)
 * exactly as it found it, and its results do not depend on it: under flush-to-zero,
 * denormals-are-zero or unmasked exceptions a call gives the same status and numbers, and no
 * input, not even a signalling NaN, raises a flag or a trap in the caller.
 */
#ifndef KALM_KALM_H
#define KALM_KALM_H

#include <stddef.h>

#if defined(_WIN32) && defined(KALM_SHARED)
#ifdef KALM_BUILDING
#define KALM_API __declspec(dllexport)
#else
#define KALM_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define KALM_API __attribute__((visibility("default")))
#else
#define KALM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define KALM_VERSION_MAJOR 1
#define KALM_VERSION_MINOR 0
#define KALM_VERSION_PATCH 0

/* How the element is fixed to the boom. */
typedef enum kalm_way {
    KALM_NEAR = 1,      /* beside the boom: the axes do not meet; a gap s between them */
    KALM_INSULATED = 2, /* through the boom, no electrical contact */
    KALM_BONDED = 3     /* through the boom, good electrical contact */
} kalm_way;

typedef enum kalm_status {
    KALM_OK = 0,
    KALM_INVALID_INPUT = 1,     /* an input is zero, negative, not finite, or not a number */
    KALM_OVERFLOW = 2,          /* an arithmetic fault: a quantity beyond the float range */
    KALM_DIVISION_BY_ZERO = 3,  /* an arithmetic fault: a divisor of zero */
    KALM_INVALID_OPERATION = 4  /* an arithmetic fault: e.g. a power of a negative base */
} kalm_status;

/* The two numbers in which the programs' models differ. */
typedef struct kalm_parameters {
    int end_distance_cap_ratio;   /* the fits see at most this many boom diameters: 7 or 5 */
    double interval_tolerance_mm; /* a value this far beyond a bound still lies inside */
} kalm_parameters;

/* KALMEN's parameters (cap 7, tolerance 0.01 mm) and KALMIR's (cap 5, tolerance 0). */
KALM_API kalm_parameters kalm_kalmen_parameters(void);
KALM_API kalm_parameters kalm_kalmir_parameters(void);

typedef struct kalm_design {
    int way;                   /* a kalm_way */
    float frequency_mhz;       /* above 0 */
    float element_diameter_mm; /* d, above 0 */
    float boom_diameter_mm;    /* D, above 0 */
    float end_distance_mm;     /* A, from the element to the nearer end of the boom, above 0 */
    float gap_mm;              /* s, between element and boom; KALM_NEAR only, not below 0 */
} kalm_design;

/* A recommended interval. A bound that is absent is not tested. */
typedef struct kalm_interval {
    int has_lower;
    float lower_mm;
    int has_upper;
    float upper_mm;
    int outside; /* the design's value lies outside, as the programs decide it */
} kalm_interval;

typedef struct kalm_intervals {
    kalm_interval element_diameter; /* from the wavelength */
    kalm_interval boom_diameter;    /* from d and the wavelength; empty when d is far too large */
    kalm_interval end_distance;     /* a lower bound only */
    kalm_interval gap;              /* an upper bound only; no bounds unless KALM_NEAR */
    int outside_count;              /* how many of the four lie outside */
} kalm_intervals;

typedef struct kalm_correction {
    float wavelength_mm;          /* free-space wavelength, 300000 / frequency */
    float correction_coefficient; /* k of the way's fit; may be negative */
    float shortening_factor;      /* K: the element's resonant length is K x wavelength / 2 */
    float lengthening_mm;         /* add this to the free-space length; never negative */
    float lengthening_fraction;   /* of the resonant length K x wavelength / 2 */
    double lengthening_percent;   /* 100 x the fraction, as the programs show it */
    float end_distance_used_mm;   /* A as the fit saw it, after the cap */
    int end_distance_capped;      /* A was beyond the cap */
} kalm_correction;

typedef struct kalm_error {
    kalm_status status;
    /* The input refused ("frequency", "element diameter", "boom diameter", "end distance",
       "gap", "way", "text") or the quantity whose computation faulted ("wavelength",
       "correction coefficient k"...): a static string, never freed. */
    const char* subject;
    /* For an invalid input, what was expected ("a finite number above 0"...); else "". */
    const char* expected;
    int fault_code;     /* for a fault: the programs' error number (5, 6 or 11), else 0 */
    int fault_location; /* for a fault: the programs' location number, else 0 */
} kalm_error;

/* The recommended interval of each dimension and whether the design's value lies outside. */
KALM_API kalm_status kalm_check(const kalm_design* design, const kalm_parameters* parameters,
                                kalm_intervals* intervals, kalm_error* error);

/* The lengthening of the design's element. */
KALM_API kalm_status kalm_correct(const kalm_design* design, const kalm_parameters* parameters,
                                  kalm_correction* correction, kalm_error* error);

/* The programs' conversion of a typed number to the stored float: the decimal digits
   ([+|-] digits [. digits] [(E|e|D|d) [+|-] digits], at most 18 digits) rounded once to
   extended precision, then to single. The whole text (`length` bytes, no terminator needed)
   must be the number: "4,5" and " 4" are refused. A value beyond the float range is
   KALM_OVERFLOW. */
KALM_API kalm_status kalm_parse_quantity(const char* text, size_t length, float* value,
                                         kalm_error* error);

/* A sentence for a status, e.g. "the input is not valid". */
KALM_API const char* kalm_status_message(kalm_status status);

/* "1.0.0" */
KALM_API const char* kalm_version(void);

#ifdef __cplusplus
}
#endif

#endif /* KALM_KALM_H */
