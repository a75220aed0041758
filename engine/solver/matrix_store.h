// Inside the circuit matrix: where its non-zero entries are, their values,
// and the kept elimination. Only the matrix functions include this.
//
// The positions (the pattern) grow on first touch and are shared by the step
// matrix and the working matrix once one is copied into the other, so a copy
// is a copy of values slot by slot. Each matrix has a generation that changes
// whenever one of its values does; an elimination is kept with the generation
// it was made from and serves again while that has not changed.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/circuit/run_state.h"
#include "engine/solver/matrix.h"

struct MatrixPattern {
    struct Entry {
        int col;
        int slot;
    };
    explicit MatrixPattern(int size) : rows(size) {}
    std::vector<std::vector<Entry>> rows;  // each sorted by column
    std::vector<int> slot_row;  // the row of every slot
    int refs = 1;

    int size() const { return static_cast<int>(slot_row.size()); }
    int find(int row, int col) const;
    int find_or_add(int row, int col);
};

// Bitwise sameness: a value rewritten with the same bits is no change.
template <class T>
inline bool same_bits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The eliminated form of one matrix: its rows after elimination (upper
// triangle with the pivot first), the row exchanges and the multipliers, so
// that another right-hand side goes through the same operations.
template <class T>
struct Elimination {
    struct Cell {
        int col;
        T v;
    };
    struct Op {
        int pos;  // the row position that took w x the pivot row
        T w;
    };
    std::vector<std::vector<Cell>> rows;  // by original row
    std::vector<std::vector<int>> cols;  // rows that have (or had) an entry in a column
    std::vector<int> row_at, pos_of;  // row position <-> original row
    std::vector<int> exchange;  // per column: the position exchanged with it, or -1
    std::vector<int> op_start;  // per column: its first multiplier in ops
    std::vector<Op> ops;
    std::vector<Cell> merged;  // scratch of one row update
    std::vector<T> dense;  // a small real matrix's rows, eliminated in place
    // The dense form's positions ever written (entries and fill-in), kept
    // from one elimination to the next: only they are cleared and walked.
    std::vector<std::vector<int>> dense_row_cols;  // per row, sorted before use
    std::vector<std::vector<int>> dense_col_rows;  // per column, in no order
    std::vector<unsigned char> dense_listed;  // per position: in both lists
    std::vector<unsigned char> dense_row_unsorted;
    int dense_n = -1, dense_first = -1;  // the shape the lists are for
    // The dense form compiled for one sequence of row exchanges: the entries
    // and every fill-in that sequence can make from them (any entry taken as
    // non-zero) in a compact array; where each matrix entry loads; per column
    // the entries searched with their rows' positions, the pivot row's
    // entries right of it in column order and, for every searched row, where
    // each of those updates it.
    struct Compiled {
        bool valid = false;
        int n = -1, first = -1, pattern_size = -1;
        std::vector<T> v;  // by compact slot
        std::vector<int> load_to, load_from;  // compact slot <- matrix slot
        std::vector<int> lower_start, lower_slot, lower_row, lower_pos, target_start;
        std::vector<int> upper_start, upper_slot, upper_col;
        std::vector<int> pivot_slot, pivot_row, target;
        std::vector<int> exchange;
        // The last complete elimination by this form: the values it loaded,
        // its multipliers by searched entry, and each row's slots. A row
        // whose entries load as before and that takes no update from a row
        // that changed keeps its values from then.
        bool have_previous = false;
        std::vector<T> loaded, lower_w, w;
        std::vector<int> load_row, row_start, row_slot;
        std::vector<unsigned char> changed;  // per row
    };
    Compiled compiled;
    std::vector<T> upper_row;  // scratch: the pivot row's values at its upper_col

    // The dense form's eliminated rows by position: the pivots and the
    // non-zeros right of them in column order (upper_at marks where each
    // position's begin).
    bool dense_form = false;  // the last elimination is in these, not in rows
    std::vector<T> pivot_at;
    std::vector<int> upper_at, upper_cols;
    std::vector<T> upper_vals;
    std::vector<int> pivot_rows;  // scratch: the rows with an entry in the pivot column
    std::vector<T> bw;  // right-hand side by position
    bool valid = false;
    std::uint64_t generation = 0;
    int first = 0;
};

template <class T>
struct MatrixValues {
    std::vector<T> val;  // by slot
    std::vector<T> kept;  // the values before a clear, to tell whether restamping changed any
    Elimination<T> elim;
};

struct MatrixStore {
    explicit MatrixStore(int size) : pat(new MatrixPattern(size)) {}
    ~MatrixStore() { release(); }
    MatrixStore(const MatrixStore&) = delete;
    MatrixStore& operator=(const MatrixStore&) = delete;

    MatrixPattern* pat;
    MatrixValues<double> real;
    MatrixValues<cplx> complex;
    std::uint64_t generation;
    // A clear began a restamping: the generation is settled when the values
    // are next used, by comparing them with the kept ones.
    bool restamping = false;
    // The matrix whose values this one last took (mat_copy) and the state
    // they were in; the slots changed since then are listed in dirty.
    const Matrix* copied_from = nullptr;
    std::uint64_t copied_generation = 0;
    int copied_first = 0;
    std::vector<int> dirty;
    std::vector<unsigned char> is_dirty;
    // The slots of the stamps since the last clear or copy in their order:
    // devices stamp in the same order every pass, so the next stamp mostly
    // finds its slot here without a search.
    struct Stamp {
        int row, col, slot;  // slot < the values' size, which never shrinks
    };
    std::vector<Stamp> stamps;
    std::size_t next_stamp = 0;

    template <class T>
    MatrixValues<T>& values();
    void release()
    {
        if (pat && --pat->refs == 0) delete pat;
        pat = nullptr;
    }
};

template <>
inline MatrixValues<double>& MatrixStore::values<double>()
{
    return real;
}
template <>
inline MatrixValues<cplx>& MatrixStore::values<cplx>()
{
    return complex;
}

// A generation number never used before, by any matrix.
std::uint64_t matrix_new_generation();
// Decides a pending restamping: a new generation when any value differs.
void matrix_settle(Matrix* m);

// mat_add when the entry cannot be taken from the last pass's list.
void mat_add_searching(int row, int col, double x, Matrix* m);
// A real value at slot of row changed outside a restamping.
void mat_note_real_change(Matrix* m, int slot, int row);

// Stamps are the most frequent matrix operation: the common case, a real
// matrix stamped again where the last pass stamped, is inline.
inline int mat_add(int row, int col, double x, Matrix* m)
{
    if (SimError || !m || x == 0.0 || row < 0 || col < 0 || row >= m->n || col >= m->n) return 0;
    MatrixStore* s = m->store;
    const std::size_t k = s->next_stamp;
    if (m->real && k < s->stamps.size()) {
        const MatrixStore::Stamp& st = s->stamps[k];
        if (st.row == row && st.col == col) {
            double& v = s->real.val[st.slot];
            const double before = v;
            v += x;
            s->next_stamp = k + 1;
            if (!s->restamping && !same_bits(before, v)) mat_note_real_change(m, st.slot, row);
            return 0;
        }
    }
    mat_add_searching(row, col, x, m);
    return 0;
}

inline void mat_add_rhs(int row, double x, Matrix* m)
{
    if (SimError || !m || x == 0.0 || row < 0 || row >= m->n) return;
    m->b[m->real ? row : 2 * row] += x;
}
