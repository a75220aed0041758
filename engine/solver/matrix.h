// The circuit matrix of modified nodal analysis: real or complex, with its
// right-hand side and solution; the primitive stamps; the convergence test of
// the Newton loop; and the two direct solvers. Only the non-zero entries are
// held (matrix_store.h); the right-hand side and the solution are plain arrays.
//
// Unknown order: the digital node rows first (never eliminated), then the
// analog node rows, internal nodes, then the branch-current rows. Index -1 is
// ground in every operation and is never stored. Every operation does nothing
// while the run's error code (SimError) is set.
#pragma once
#include <complex>

using cplx = std::complex<double>;

struct MatrixStore;

struct Matrix {
    MatrixStore* store;  // the entries: positions, values, the kept elimination
    double* b;  // right-hand side (n doubles or n complex)
    double* x;  // solution (n doubles or n complex)
    int n;  // dimension: node rows + branch rows
    int real;  // 1: entries are doubles; 0: complex

    // Views of a complex matrix (std::complex has the layout re, im).
    cplx* cb() const { return reinterpret_cast<cplx*>(b); }
    cplx* cx() const { return reinterpret_cast<cplx*>(x); }
};

// Creation and copying. mat_create yields null (error 3) when memory runs out.
Matrix* mat_create(int n, int complex);
void mat_free(Matrix* m);
// Zeroes b and rows first .. n-1; rows below first keep their contents.
void mat_clear(Matrix* m, int first);
// Copies b and rows first .. n-1 (same dimension and kind). Repeated copies
// from one matrix rewrite only the entries changed since the last one.
void mat_copy(Matrix* dst, const Matrix* src, int first);
// The entry at (row, col); a real matrix gives (value, 0).
cplx mat_entry(const Matrix* m, int row, int col);

double* vec_create(int n);
void vec_free(double* v);
void vec_zero(double* v, int n);
void vec_copy(double* dst, const double* src, int n);
void vec_real_to_complex(double* dst, const double* src, int n);
void vec_complex_to_real(double* dst, const double* src, int n);
// dst[2i], dst[2i+1] = magnitude and phase (radians) of src[i] (complex_to_polar).
void vec_complex_to_polar(double* dst, const double* src, int n);

// Stamps: row or column -1 is skipped, and so is a value of exactly 0.
inline int mat_add(int row, int col, double x, Matrix* m);  // complex: real part
int mat_add_complex(int row, int col, double re, double im, Matrix* m);
// Right-hand side (complex: real part / both parts).
inline void mat_add_rhs(int row, double x, Matrix* m);
void mat_add_rhs_complex(int row, double re, double im, Matrix* m);
// The voltage source V(n_plus) - V(n_minus) = volts with its current on row
// branch: b[branch] = volts, +1 at (n_plus, branch) and (branch, n_plus), -1 at
// (n_minus, branch) and (branch, n_minus), written rather than added. Both ends
// on one node: a 0 V source carries no current (+1 at (branch, branch)); any
// other voltage leaves its row empty, which the solver reports as singular.
void mat_stamp_vsource(int n_plus, int n_minus, int branch, double volts, Matrix* m);
void mat_stamp_ac_vsource(int n_plus, int n_minus, int branch, double magnitude,
                          double phase_degrees, Matrix* m);
// Quarter-period phases (0, 90, 180, 270 and their negatives, 360) are exact.
cplx polar_to_rect(double magnitude, double phase_degrees);

// Convergence test of the Newton loop.
double rel_change(double old_value, double new_value, double worst);
// worst grows through rel_change over the unknowns while it is below the
// tolerance; x is copied into prev in any case. 1 when converged. tolerance < 0
// takes the current circuit's tolerance (0.01 when there is none).
int mat_converged(double worst, Matrix* m, double prev[], double tolerance = -1.0);

// Gaussian elimination with partial pivoting that skips zero entries. Errors:
// 1 empty system, 2 singular. mat_solve leaves rows 0 .. first-1 (the digital
// nodes) out: their x is their b. The matrix and b keep their values; while
// no entry has changed since the last solve, its elimination is used again
// for the new right-hand side, with the same numbers as a fresh one.
void mat_solve(Matrix* m, int first);
void mat_solve_complex(Matrix* m);

// The entries' storage, and the inline part of mat_add.
#include "engine/solver/matrix_store.h"
