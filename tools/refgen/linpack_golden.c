/*
 * Reference values for the LINPACK kernels (class Linpack of statbase).
 *
 * Sources, both Debian packages:
 *   - r-base-core: the LINPACK routines that R's shared library libR exports
 *     (dpofa, dpoco, dposl, dpodi, dpbfa, dpbsl, dtrco, dtrsl, dchdc, dqrdc, dqrsl, dsvdc),
 *     called directly;
 *   - liblapack-dev: LAPACK's dgetrf/dgetrs/dgetri, dgbtrf/dgbtrs, dgtsv, dptsv,
 *     dsytrf/dsytrs, dsptrf/dsptrs/dsptri, dspev, dtrtri for the routines that R does not
 *     ship.
 *
 * Built and run by tools/refgen/linpack_golden.sh. Each record is a line
 * "name count v1 v2 ..." with every value the 16 hex digits of its IEEE bit pattern;
 * matrices are written column-major, as LINPACK stores them; integers are written as
 * doubles.
 */
#include <inttypes.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* libR (LINPACK) */
extern void dpofa_(double*, int*, int*, int*);
extern void dpoco_(double*, int*, int*, double*, double*, int*);
extern void dposl_(double*, int*, int*, double*);
extern void dpodi_(double*, int*, int*, double*, int*);
extern void dpbfa_(double*, int*, int*, int*, int*);
extern void dpbsl_(double*, int*, int*, int*, double*);
extern void dtrco_(double*, int*, int*, double*, double*, int*);
extern void dtrsl_(double*, int*, int*, double*, int*, int*);
extern void dchdc_(double*, int*, int*, double*, int*, int*, int*);
extern void dqrdc_(double*, int*, int*, int*, double*, int*, double*, int*);
extern void dqrsl_(double*, int*, int*, int*, double*, double*, double*, double*, double*, double*, double*, int*,
                   int*);
extern void dsvdc_(double*, int*, int*, int*, double*, double*, double*, int*, double*, int*, double*, int*, int*);

/* LAPACK */
extern void dgetrf_(int*, int*, double*, int*, int*, int*);
extern void dgetrs_(const char*, int*, int*, double*, int*, int*, double*, int*, int*, size_t);
extern void dgetri_(int*, double*, int*, int*, double*, int*, int*);
extern void dgbtrf_(int*, int*, int*, int*, double*, int*, int*, int*);
extern void dgbtrs_(const char*, int*, int*, int*, int*, double*, int*, int*, double*, int*, int*, size_t);
extern void dgtsv_(int*, int*, double*, double*, double*, double*, int*, int*);
extern void dptsv_(int*, int*, double*, double*, double*, int*, int*);
extern void dsytrf_(const char*, int*, double*, int*, int*, double*, int*, int*, size_t);
extern void dsytrs_(const char*, int*, int*, double*, int*, int*, double*, int*, int*, size_t);
extern void dsptrf_(const char*, int*, double*, int*, int*, size_t);
extern void dsptrs_(const char*, int*, int*, double*, int*, double*, int*, int*, size_t);
extern void dsptri_(const char*, int*, double*, int*, double*, int*, size_t);
extern void dspev_(const char*, const char*, int*, double*, double*, double*, int*, double*, int*, size_t, size_t);
extern void dtrtri_(const char*, const char*, int*, double*, int*, int*, size_t, size_t);

static void put(const char* name, const double* v, int count) {
    printf("%s %d", name, count);
    for (int i = 0; i < count; ++i) {
        uint64_t b;
        memcpy(&b, &v[i], sizeof b);
        printf(" %016" PRIx64, b);
    }
    printf("\n");
}

static void puti(const char* name, const int* v, int count) {
    double d[64];
    for (int i = 0; i < count; ++i)
        d[i] = (double)v[i];
    put(name, d, count);
}

static void put1(const char* name, double v) { put(name, &v, 1); }

/* A general 5 x 5 matrix (column-major) with fractional entries and no structure. */
static const double G5[25] = {2.5,  -1.25, 0.75,  4.0,   -0.5,  1.0,   3.5,  -2.25, 0.125, 1.75,  -3.0, 0.5,  1.5,
                              -0.75, 2.25, 0.625, -1.5, 2.0,   3.25,  -1.0,  1.375, 0.25, -2.5, 1.125, 4.5};
/* A right-hand side used throughout. */
static const double B6[6] = {1.5, -2.0, 0.25, 3.0, -1.25, 0.5};

/* SPD 5 x 5: M' M + I with M = G5, computed here. */
static void spd5(double* a) {
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            double s = 0.0;
            for (int k = 0; k < 5; ++k)
                s += G5[k + 5 * i] * G5[k + 5 * j];
            a[i + 5 * j] = s + (i == j ? 1.0 : 0.0);
        }
}

int main(void) {
    printf("# Made by tools/refgen/linpack_golden.sh; do not edit.\n");
    int n5 = 5, lda5 = 5, info = 0, one = 1;

    put("b6", B6, 6);

    /* ---- general matrix: dgetrf / dgetrs / dgetri ---- */
    put("ge_a", G5, 25);
    {
        double lu[25], b[5], bt[5], work[64];
        int ipiv[5], lwork = 64;
        memcpy(lu, G5, sizeof lu);
        dgetrf_(&n5, &n5, lu, &lda5, ipiv, &info);
        put("ge_lu", lu, 25);
        puti("ge_ipiv", ipiv, 5);
        memcpy(b, B6, sizeof b);
        dgetrs_("N", &n5, &one, lu, &lda5, ipiv, b, &lda5, &info, 1);
        put("ge_x", b, 5);
        memcpy(bt, B6, sizeof bt);
        dgetrs_("T", &n5, &one, lu, &lda5, ipiv, bt, &lda5, &info, 1);
        put("ge_xt", bt, 5);
        double det = 1.0;
        for (int i = 0; i < 5; ++i)
            det *= (ipiv[i] != i + 1 ? -1.0 : 1.0) * lu[i + 5 * i];
        put1("ge_det", det);
        dgetri_(&n5, lu, &lda5, ipiv, work, &lwork, &info);
        put("ge_inv", lu, 25);
    }

    /* ---- general band matrix, n = 6, ml = 1, mu = 2: dgbtrf / dgbtrs ---- */
    {
        int n = 6, kl = 1, ku = 2, ldab = 2 * 1 + 2 + 1, ipiv[6];
        double full[36] = {0};
        /* band entries, row-dominance deliberately violated so that rows are exchanged */
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                if (i - j <= kl && j - i <= ku)
                    full[i + n * j] = 0.5 + 0.25 * ((3 * i + 5 * j) % 7) - (i == j ? 1.0 : 0.0);
        double ab[5 * 6] = {0};
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                if (i - j <= kl && j - i <= ku)
                    ab[(kl + ku + i - j) + ldab * j] = full[i + n * j];
        put("gb_full", full, 36);
        put("gb_abd", ab, 30);
        dgbtrf_(&n, &n, &kl, &ku, ab, &ldab, ipiv, &info);
        puti("gb_ipiv", ipiv, 6);
        double x[6], xt[6];
        memcpy(x, B6, sizeof x);
        memcpy(xt, B6, sizeof xt);
        dgbtrs_("N", &n, &kl, &ku, &one, ab, &ldab, ipiv, x, &n, &info, 1);
        dgbtrs_("T", &n, &kl, &ku, &one, ab, &ldab, ipiv, xt, &n, &info, 1);
        put("gb_x", x, 6);
        put("gb_xt", xt, 6);
        double det = 1.0;
        for (int i = 0; i < n; ++i)
            det *= (ipiv[i] != i + 1 ? -1.0 : 1.0) * ab[(kl + ku) + ldab * i];
        put1("gb_det", det);
    }

    /* ---- tridiagonal: dgtsv (general) and dptsv (positive definite) ---- */
    {
        int n = 6;
        double dl[5] = {1.5, -0.5, 2.0, 0.25, -1.0};    /* subdiagonal c(2..n) */
        double d[6] = {0.5, 3.0, -1.0, 0.75, 2.5, 1.25}; /* diagonal */
        double du[5] = {2.0, 1.0, -0.5, 1.5, 0.5};      /* superdiagonal e(1..n-1) */
        put("gt_c", dl, 5);
        put("gt_d", d, 6);
        put("gt_e", du, 5);
        double x[6];
        memcpy(x, B6, sizeof x);
        dgtsv_(&n, &one, dl, d, du, x, &n, &info);
        put("gt_x", x, 6);
        for (int m = 5; m <= 6; ++m) {
            double pd[6] = {4.0, 3.5, 5.0, 4.25, 3.0, 4.5};
            double pe[5] = {1.0, -1.5, 0.5, 2.0, -0.75};
            double px[6];
            memcpy(px, B6, sizeof px);
            char name[32];
            snprintf(name, sizeof name, "pt%d_d", m);
            put(name, pd, m);
            snprintf(name, sizeof name, "pt%d_e", m);
            put(name, pe, m - 1);
            dptsv_(&m, &one, pd, pe, px, &m, &info);
            snprintf(name, sizeof name, "pt%d_x", m);
            put(name, px, m);
        }
    }

    /* ---- positive definite, full storage: R's dpofa / dpoco / dposl / dpodi ---- */
    {
        double a[25], f[25], z[5], rcond = 0.0, x[5], det[2];
        spd5(a);
        put("po_a", a, 25);
        memcpy(f, a, sizeof f);
        dpofa_(f, &lda5, &n5, &info);
        put("po_r", f, 25);
        memcpy(f, a, sizeof f);
        dpoco_(f, &lda5, &n5, &rcond, z, &info);
        put1("po_rcond", rcond);
        put("po_z", z, 5);
        memcpy(x, B6, sizeof x);
        dposl_(f, &lda5, &n5, x);
        put("po_x", x, 5);
        int job = 11;
        dpodi_(f, &lda5, &n5, det, &job);
        put("po_det", det, 2);
        put("po_inv", f, 25);
        /* an indefinite matrix: the leading minor of order 3 fails */
        double bad[25];
        memcpy(bad, a, sizeof bad);
        bad[2 + 5 * 2] = -bad[2 + 5 * 2];
        dpofa_(bad, &lda5, &n5, &info);
        put1("po_bad_info", (double)info);
    }

    /* ---- positive definite, band storage, n = 6, m = 2: R's dpbfa / dpbsl ---- */
    {
        int n = 6, m = 2, lda = 3;
        double full[36] = {0};
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                int d = i > j ? i - j : j - i;
                if (d == 0)
                    full[i + n * j] = 6.0 + 0.5 * i;
                else if (d == 1)
                    full[i + n * j] = -1.5 + 0.25 * ((i + j) % 3);
                else if (d == 2)
                    full[i + n * j] = 0.75 - 0.125 * ((i * j) % 4);
            }
        double abd[18] = {0};
        for (int j = 0; j < n; ++j)
            for (int i = (j - m > 0 ? j - m : 0); i <= j; ++i)
                abd[(m + i - j) + lda * j] = full[i + n * j];
        put("pb_full", full, 36);
        put("pb_abd", abd, 18);
        dpbfa_(abd, &lda, &n, &m, &info);
        put("pb_r", abd, 18);
        double x[6];
        memcpy(x, B6, sizeof x);
        dpbsl_(abd, &lda, &n, &m, x);
        put("pb_x", x, 6);
        /* the condition estimate of the full form, for Dpbco */
        double f[36], z[6], rcond = 0.0;
        int n6 = 6;
        memcpy(f, full, sizeof f);
        dpoco_(f, &n6, &n6, &rcond, z, &info);
        put1("pb_rcond", rcond);
    }

    /* ---- triangular: R's dtrco / dtrsl; LAPACK dtrtri ---- */
    {
        double up[25] = {0}, lo[25] = {0};
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) {
                if (i <= j)
                    up[i + 5 * j] = G5[i + 5 * j] + (i == j ? 2.0 : 0.0);
                if (i >= j)
                    lo[i + 5 * j] = G5[i + 5 * j] + (i == j ? 2.0 : 0.0);
            }
        put("tr_up", up, 25);
        put("tr_lo", lo, 25);
        double z[5], rcond = 0.0;
        int job = 1;
        dtrco_(up, &lda5, &n5, &rcond, z, &job);
        put1("tr_up_rcond", rcond);
        put("tr_up_z", z, 5);
        job = 0;
        dtrco_(lo, &lda5, &n5, &rcond, z, &job);
        put1("tr_lo_rcond", rcond);
        put("tr_lo_z", z, 5);
        const int jobs[4] = {0, 1, 10, 11};
        for (int q = 0; q < 4; ++q) {
            double x[5];
            memcpy(x, B6, sizeof x);
            job = jobs[q];
            dtrsl_(jobs[q] % 10 ? up : lo, &lda5, &n5, x, &job, &info);
            char name[32];
            snprintf(name, sizeof name, "tr_sl%02d", jobs[q]);
            put(name, x, 5);
        }
        double ui[25], li[25];
        memcpy(ui, up, sizeof ui);
        memcpy(li, lo, sizeof li);
        dtrtri_("U", "N", &n5, ui, &lda5, &info, 1, 1);
        dtrtri_("L", "N", &n5, li, &lda5, &info, 1, 1);
        put("tr_up_inv", ui, 25);
        put("tr_lo_inv", li, 25);
    }

    /* ---- symmetric indefinite, n = 6: dsytrf / dsytrs, dsptrf / dsptrs / dsptri, dspev ---- */
    {
        int n = 6, ipiv[6], lwork = 64;
        double s[36], work[64];
        /* indefinite with small diagonal entries so that 2 x 2 blocks and exchanges occur */
        const double up[21] = {0.25,              /* column 1 */
                               3.0,  -0.5,        /* column 2 */
                               1.0,  2.0,  0.125, /* column 3 */
                               -2.0, 0.5,  4.0,  -0.25, 1.5, -1.0, 0.75, 2.5, 0.0,
                               0.5,  -3.0, 1.25, -0.5, 2.0, 1.0};
        int k = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i <= j; ++i, ++k) {
                s[i + n * j] = up[k];
                s[j + n * i] = up[k];
            }
        put("si_a", s, 36);
        put("sp_a", up, 21);
        double f[36], x[6];
        memcpy(f, s, sizeof f);
        dsytrf_("U", &n, f, &n, ipiv, work, &lwork, &info, 1);
        memcpy(x, B6, sizeof x);
        dsytrs_("U", &n, &one, f, &n, ipiv, x, &n, &info, 1);
        put("si_x", x, 6);
        double ap[21];
        memcpy(ap, up, sizeof ap);
        dsptrf_("U", &n, ap, ipiv, &info, 1);
        puti("sp_ipiv", ipiv, 6);
        memcpy(x, B6, sizeof x);
        dsptrs_("U", &n, &one, ap, ipiv, x, &n, &info, 1);
        put("sp_x", x, 6);
        dsptri_("U", &n, ap, ipiv, work, &info, 1);
        put("sp_inv", ap, 21);
        double ev[6], zdum[1];
        memcpy(ap, up, sizeof ap);
        dspev_("N", "U", &n, ap, ev, zdum, &one, work, &info, 1, 1);
        put("sp_eigen", ev, 6);
    }

    /* ---- Cholesky decomposition with pivoting: R's dchdc ---- */
    {
        /* A = M' M with M 3 x 5 (rank 3), plus a second case with initial/final columns */
        const double m3[15] = {1.0, 2.0, -1.0, 0.5, 0.0, 1.5, -2.0, 1.0, 0.25, 3.0, -0.5, 1.0, 1.0, 1.0, 2.0};
        double a[25];
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                double t = 0.0;
                for (int r = 0; r < 3; ++r)
                    t += m3[r + 3 * i] * m3[r + 3 * j];
                a[i + 5 * j] = t;
            }
        put("ch_a", a, 25);
        double f[25], work[5];
        int jpvt[5] = {0, 0, 0, 0, 0}, job = 1;
        memcpy(f, a, sizeof f);
        dchdc_(f, &lda5, &n5, work, jpvt, &job, &info);
        put("ch_r", f, 25);
        puti("ch_jpvt", jpvt, 5);
        put1("ch_info", (double)info);
        int jpvt2[5] = {0, -1, 0, 1, 0};
        double spd[25];
        spd5(spd);
        put("ch_spd", spd, 25);
        memcpy(f, spd, sizeof f);
        dchdc_(f, &lda5, &n5, work, jpvt2, &job, &info);
        put("ch_r2", f, 25);
        puti("ch_jpvt2", jpvt2, 5);
        put1("ch_info2", (double)info);
    }

    /* ---- QR decomposition: R's dqrdc / dqrsl ---- */
    {
        int n = 7, p = 4, ldx = 7;
        double x[28];
        for (int j = 0; j < p; ++j)
            for (int i = 0; i < n; ++i)
                x[i + n * j] = (j == 0) ? 1.0 : 0.25 * ((3 * i + 2 * j * j + i * j) % 9) - 1.0 + 0.1 * j;
        double y[7] = {1.0, -0.5, 2.25, 0.75, -1.5, 3.0, 0.5};
        put("qr_x", x, 28);
        put("qr_y", y, 7);
        for (int piv = 0; piv <= 1; ++piv) {
            double f[28], qraux[4], work[4];
            int jpvt[4] = {0, 0, 0, 0};
            if (piv)
                jpvt[3] = 1; /* the last column is an initial one */
            memcpy(f, x, sizeof f);
            dqrdc_(f, &ldx, &n, &p, qraux, jpvt, work, &piv);
            char name[32];
            snprintf(name, sizeof name, "qr%d_f", piv);
            put(name, f, 28);
            snprintf(name, sizeof name, "qr%d_qraux", piv);
            put(name, qraux, 4);
            snprintf(name, sizeof name, "qr%d_jpvt", piv);
            puti(name, jpvt, 4);
            double qy[7], qty[7], b[4], rsd[7], xb[7];
            int k = 4, job = 11111;
            dqrsl_(f, &ldx, &n, &k, qraux, y, qy, qty, b, rsd, xb, &job, &info);
            snprintf(name, sizeof name, "qr%d_qy", piv);
            put(name, qy, 7);
            snprintf(name, sizeof name, "qr%d_qty", piv);
            put(name, qty, 7);
            snprintf(name, sizeof name, "qr%d_b", piv);
            put(name, b, 4);
            snprintf(name, sizeof name, "qr%d_rsd", piv);
            put(name, rsd, 7);
            snprintf(name, sizeof name, "qr%d_xb", piv);
            put(name, xb, 7);
        }
        /* residual norms of the least-squares fits on the first 6 rows and on all 7 */
        for (int rows = 6; rows <= 7; ++rows) {
            double f[28], qraux[4], work[4], qty[7], b[4], rsd[7], dum[7];
            int jpvt[4] = {0, 0, 0, 0}, zero = 0, k = 4, job = 110;
            for (int j = 0; j < p; ++j)
                for (int i = 0; i < rows; ++i)
                    f[i + rows * j] = x[i + n * j];
            dqrdc_(f, &rows, &rows, &p, qraux, jpvt, work, &zero);
            dqrsl_(f, &rows, &rows, &k, qraux, y, dum, qty, b, rsd, dum, &job, &info);
            double ss = 0.0;
            for (int i = 0; i < rows; ++i)
                ss += rsd[i] * rsd[i];
            char name[32];
            snprintf(name, sizeof name, "ls%d_rss", rows);
            put1(name, ss);
        }
    }

    /* ---- singular value decomposition: R's dsvdc ---- */
    {
        int n = 6, p = 4, ldx = 6, ldu = 6, ldv = 4, job = 11;
        double x[24], s[5], e[4], u[36], v[16], work[6];
        for (int j = 0; j < p; ++j)
            for (int i = 0; i < n; ++i)
                x[i + n * j] = 0.5 * ((2 * i + 3 * j + i * j) % 7) - 1.25 + (i == j ? 1.0 : 0.0);
        put("sv_x", x, 24);
        double f[24];
        memcpy(f, x, sizeof f);
        dsvdc_(f, &ldx, &n, &p, s, e, u, &ldu, v, &ldv, work, &job, &info);
        put("sv_s", s, 4);
        put("sv_u", u, 36);
        put("sv_v", v, 16);
        put1("sv_info", (double)info);
        /* the transpose (4 x 6) with the first min(n, p) left vectors */
        int n2 = 4, p2 = 6, ldx2 = 4, ldu2 = 4, ldv2 = 6, job2 = 21;
        double xt[24], s2[5], e2[6], u2[16], v2[36], work2[6];
        for (int j = 0; j < p2; ++j)
            for (int i = 0; i < n2; ++i)
                xt[i + n2 * j] = x[j + n * i];
        dsvdc_(xt, &ldx2, &n2, &p2, s2, e2, u2, &ldu2, v2, &ldv2, work2, &job2, &info);
        put("sv2_s", s2, 4);
        put("sv2_u", u2, 16);
        put("sv2_v", v2, 36);
    }
    return 0;
}
