#ifndef STATBASE_MATRIX_AKLANEPAIR_H
#define STATBASE_MATRIX_AKLANEPAIR_H

// Two doubles added, subtracted, multiplied and divided lane by lane, each lane rounded as the
// scalar operation would round it. GCC and clang keep the pair in one vector register (SSE2 on
// x86-64, NEON on ARM); other compilers get a plain two-element struct with the same operators,
// which gives the same bits. Both take {a, b} initialisation and [0], [1] to read a lane.

namespace ReVero_820 {

#if defined(__GNUC__)
typedef double AkLanePair __attribute__((vector_size(16)));
#else
struct AkLanePair {
    double v[2];

    double& operator[](int i) { return v[i]; }
    double operator[](int i) const { return v[i]; }

    AkLanePair& operator+=(const AkLanePair& o) { v[0] += o.v[0]; v[1] += o.v[1]; return *this; }
    AkLanePair& operator-=(const AkLanePair& o) { v[0] -= o.v[0]; v[1] -= o.v[1]; return *this; }
    AkLanePair& operator*=(const AkLanePair& o) { v[0] *= o.v[0]; v[1] *= o.v[1]; return *this; }
    AkLanePair& operator/=(const AkLanePair& o) { v[0] /= o.v[0]; v[1] /= o.v[1]; return *this; }
};

inline AkLanePair operator+(AkLanePair a, const AkLanePair& b) { return a += b; }
inline AkLanePair operator-(AkLanePair a, const AkLanePair& b) { return a -= b; }
inline AkLanePair operator*(AkLanePair a, const AkLanePair& b) { return a *= b; }
inline AkLanePair operator/(AkLanePair a, const AkLanePair& b) { return a /= b; }
inline AkLanePair operator-(const AkLanePair& a) { return {-a.v[0], -a.v[1]}; }
#endif

} // namespace ReVero_820

#endif
