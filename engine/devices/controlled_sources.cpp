/*
 * Writes the controlled sources and the transistor's transport source into the circuit's
 * equations. The linear sources put their whole equation into the step matrix in load_step and
 * into the working matrix in load_ac, so they need no nonlinear load. The transport source splits
 * the work: load_step writes the constant 0 V sense sources, load_nonlinear the gains at the
 * present solution, and load_ac reuses the factor the last load_nonlinear left. Branch indexes are
 * taken at construction and turned into rows at each load.
 */
#include "engine/devices/controlled_sources.h"

#include <utility>

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/safe_math.h"

// ---- CVcIs ----

CVcIs::CVcIs(const int* T, double g) : c1(T[0]), c2(T[1]), o1(T[3]), o2(T[2]), gm(g)
{
    add_caps(CAP_STEP);
}

void CVcIs::load_step(double, double, double)
{
    stamp_transconductance(c1, c2, o1, o2, gm, run_step_matrix());
}

void CVcIs::load_ac(int, double)
{
    stamp_ac_transconductance(c1, c2, o1, o2, gm, run_working_matrix());
}

// ---- CIcIs ----

CIcIs::CIcIs(const int* T, double g)
    : s1(T[0]), s2(T[1]), o1(T[3]), o2(T[2]), branch(take_branch_index()), gain(g)
{
    add_caps(CAP_STEP);
}

CIcIs::CIcIs(int s1_, int s2_, int o1_, int o2_, double g, int reverse)
    : s1(s1_), s2(s2_), o1(o1_), o2(o2_), branch(take_branch_index()), gain(g)
{
    if (reverse) {
        std::swap(s1, s2);
        std::swap(o1, o2);
    }
    add_caps(CAP_STEP);
}

void CIcIs::load_step(double, double, double)
{
    stamp_cccs(s1, s2, o1, o2, branch_row_of(branch), gain, run_step_matrix());
}

void CIcIs::load_ac(int, double)
{
    stamp_ac_cccs(s1, s2, o1, o2, branch_row_of(branch), gain, run_working_matrix());
}

// ---- CVcVs ----

CVcVs::CVcVs(const int* T, double g)
    : c1(T[0]), c2(T[1]), o1(T[3]), o2(T[2]), branch(take_branch_index()), gain(g)
{
    add_caps(CAP_STEP);
}

CVcVs::CVcVs(int c1_, int c2_, int o1_, int o2_, double g)
    : c1(c1_), c2(c2_), o1(o1_), o2(o2_), branch(take_branch_index()), gain(g)
{
    add_caps(CAP_STEP);
}

void CVcVs::load_step(double, double, double)
{
    stamp_vcvs(c1, c2, o1, o2, branch_row_of(branch), gain, run_step_matrix());
}

void CVcVs::load_ac(int, double)
{
    stamp_ac_vcvs(c1, c2, o1, o2, branch_row_of(branch), gain, run_working_matrix());
}

// ---- CIcVs ----

CIcVs::CIcVs(const int* T, double r_)
    : s1(T[0]), s2(T[1]), o1(T[3]), o2(T[2]), branch(take_branch_index(2)), r(r_)
{
    add_caps(CAP_STEP);
}

void CIcVs::load_step(double, double, double)
{
    // stamp_ccvs uses the row of branch and the row after it, hence the two indexes the
    // constructor takes in one call.
    stamp_ccvs(s1, s2, o1, o2, branch_row_of(branch), r, run_step_matrix());
}

void CIcVs::load_ac(int, double)
{
    stamp_ac_ccvs(s1, s2, o1, o2, branch_row_of(branch), r, run_working_matrix());
}

// ---- CGPIcIs ----

CGPIcIs::CGPIcIs(int s1_, int s2_, int s3_, int s4_, int o1_, int o2_, double bf, double br,
                 int e1_, int e2_, double ikf, double vaf, int reverse)
    : s1(s1_),
      s2(s2_),
      s3(s3_),
      s4(s4_),
      o1(o1_),
      o2(o2_),
      e1(e1_),
      e2(e2_),
      BF(bf),
      BR(br),
      IKF(ikf),
      VAF(vaf)
{
    // For a given factor these swaps cancel in the output current; what they change is the sign of
    // i2 and ve, from which load_nonlinear works out the factor.
    if (reverse) {
        std::swap(s1, s2);
        std::swap(s3, s4);
        std::swap(o1, o2);
        std::swap(e1, e2);
    }
    branch1 = take_branch_index();
    branch2 = take_branch_index();
    add_caps(CAP_STEP | CAP_NONLINEAR);
}

void CGPIcIs::load_step(double, double, double)
{
    Matrix* m = run_step_matrix();
    mat_stamp_vsource(s1, s2, branch_row_of(branch1), 0.0, m);
    mat_stamp_vsource(s3, s4, branch_row_of(branch2), 0.0, m);
}

void CGPIcIs::stamp_gains(Matrix* m) const
{
    const int r1 = branch_row_of(branch1), r2 = branch_row_of(branch2);
    mat_add(o1, r1, -BR * factor, m);
    mat_add(o2, r1, BR * factor, m);
    mat_add(o1, r2, BF * factor, m);
    mat_add(o2, r2, -BF * factor, m);
}

// The factor comes from the latest solution and no derivatives by ve or i2 are stamped, so it lags
// one solve behind until the iteration settles.
double CGPIcIs::load_nonlinear(double, double, int)
{
    if (SimError) return 0.0;
    Matrix* m = run_working_matrix();
    // VAF = 0 means no Early effect and IKF = 0 no high-injection roll-off
    // (the usual meanings of unset values); each term stands without the other.
    const double ve = voltage_between(e1, e2, m);
    const double early = VAF != 0.0 ? 1.0 + ve / VAF : 1.0;
    double knee = 1.0;
    if (IKF > 0) {
        const double i2 = solution_at(branch_row_of(branch2), m);
        // With BF x i2 = 2 IKF the root is sqrt(1 + 8) = 3 and knee is 2 / (1 + 3) = 0.5; for
        // small i2 it tends to 1.
        knee = 2 / (1 + safe_sqrt(1 + 4 * i2 * BF / IKF));
    }
    factor = early * knee;
    stamp_gains(m);
    return 0.0;
}

void CGPIcIs::load_ac(int, double)
{
    Matrix* m = run_working_matrix();
    mat_stamp_vsource(s1, s2, branch_row_of(branch1), 0.0, m);
    mat_stamp_vsource(s3, s4, branch_row_of(branch2), 0.0, m);
    stamp_gains(m);  // mat_add: real gains into a complex matrix
}
