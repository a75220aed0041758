// The result store: time points, span statistics, meter readings, phasors,
// playback to the oscilloscope and the overflow question.
#include "engine/results/results.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "messages/wvyr_msg.h"

// free_results deletes the store through this pointer and then nulls it, so a store put here has
// to come from new. The wrappers at the end of the file test it before each use, so a reading can
// be asked for while there is no store.
result* current_results = nullptr;

namespace {

constexpr long long ONE_GB = 1LL << 30;
constexpr double TWO_PI = 6.283185307179586476925286766559;

}  // namespace

// ---------------------------------------------------------------- set-up

double* result::alloc_doubles(int n, const char* tag)
{
    // At least one double is requested, so a store without nodes still asks for a real block. A
    // failure is only noted in m_ok: the constructor carries on, and the public operations test
    // m_ok before they touch the arrays.
    auto* p = static_cast<double*>(sim_alloc(sizeof(double) * (n > 0 ? n : 1), tag));
    if (!p) m_ok = false;
    return p;
}

result::result(int n, int terms) : node_count(n > 0 ? n : 0), terminal_count(terms > 0 ? terms : 0)
{
    const SimSettings& settings = sim_host().settings;
    wide = settings.wide_results ? 1 : 0;
    // The 16 bytes are the two leading doubles, the step and the reserved 0. With 3 nodes a narrow
    // record takes 3 * 8 + 16 = 40 bytes and a wide one, which adds the averages, 6 * 8 + 16 = 64.
    record_size = (int)sizeof(double) * (wide ? 2 * node_count : node_count) + 16;
    terminal_map = static_cast<int*>(
        sim_alloc(sizeof(int) * (terminal_count > 0 ? terminal_count : 1), "termNodes"));
    if (!terminal_map) m_ok = false;
    else
        for (int i = 0; i < terminal_count; ++i) terminal_map[i] = -1;
    values = alloc_doubles(node_count, "nodeValues");
    samples = alloc_doubles(node_count, "nodeSamples");
    previous_values = alloc_doubles(node_count, "prevValues");
    dropped_values = alloc_doubles(node_count, "dropValues");
    sums = alloc_doubles(node_count, "spanSums");
    averages = alloc_doubles(node_count, "spanAverages");
    // Both buffers hold one whole record, n + 2 doubles or more. end_span relies on that when it
    // borrows this_point for n partial sums.
    this_point = alloc_doubles(record_size / (int)sizeof(double), "thisTp");
    prev_point = alloc_doubles(record_size / (int)sizeof(double), "prevTp");
    varray_init(&array, record_size, 8192, 0, 0.4, settings.result_memory);
}

result::~result()
{
    free_phasors();
    if (product_sums) {
        // The rows go before the table, which holds the only pointers to them.
        for (int i = 0; i < node_count; ++i) sim_free(product_sums[i]);
        sim_free(product_sums);
    }
    sim_free(terminal_map);
    sim_free(values);
    sim_free(samples);
    sim_free(previous_values);
    sim_free(dropped_values);
    sim_free(sums);
    sim_free(averages);
    sim_free(this_point);
    sim_free(prev_point);
    // The array wipes and deletes its swap file as it goes.
}

void result::free_phasors()
{
    while (ACResults* r = phasors) {
        // The list head moves on before the entry is freed, so next is never read from released
        // memory and phasors ends up null.
        phasors = r->next;
        sim_free(r);
    }
}

ACResults* result::add_ac_results(double f)
{
    // Header and polar data share one block, with polar pointing just past the header, so the
    // single sim_free in free_phasors releases both. For 3 nodes the header is followed by 6
    // doubles: magnitude and phase in turn, node i at 2 * i and 2 * i + 1.
    std::size_t bytes = sizeof(ACResults) + sizeof(double) * 2 * (node_count > 0 ? node_count : 1);
    auto* r = static_cast<ACResults*>(sim_alloc(bytes, "acVector"));
    if (!r) return nullptr;
    r->frequency = f;
    r->polar = reinterpret_cast<double*>(r + 1);
    r->next = phasors;
    phasors = r;
    return r;
}

int result::node_of_terminal(int slot) const
{
    if (!terminal_map || slot < 0 || slot >= terminal_count) return -1;
    return terminal_map[slot];
}

double result::longest_period() const
{
    return lowest_ac_frequency != 0.0 ? 1.0 / lowest_ac_frequency : 0.0;
}

const double* result::point(int index)
{
    // Narrow records are overwritten span after span, so an index would not name a lasting time
    // point; only wide results answer here.
    if (!wide || !m_ok) return nullptr;
    void* rec;
    if (varray_get(&array, index, 0, &rec) != VA_OK) return nullptr;
    return static_cast<const double*>(rec);
}

// ---------------------------------------------------------------- statistics

void result::start_statistics()
{
    int n = node_count;
    if (multi_frequency) {
        // No common period: low-pass averages that start at the present values.
        span_time = 1.0;
        if (!product_sums) {
            product_sums =
                static_cast<double**>(sim_alloc(sizeof(double*) * (n > 0 ? n : 1), "v2Sum"));
            if (!product_sums) return;
        }
        // Rows an earlier start could not make are made now.
        for (int i = 0; i < n; ++i) {
            // A null slot marks a row still to be made. Because rows are made in index order and
            // the loop ends at the first failure, a non-null last row proves that all of them
            // exist; add_to_statistics and mean_square test just that one.
            if (product_sums[i]) continue;
            product_sums[i] = static_cast<double*>(sim_alloc(sizeof(double) * n, "v2Sum"));
            if (!product_sums[i]) return;  // error 3 ends the run
        }
        for (int i = 0; i < n; ++i) {
            sums[i] = averages[i] = previous_values[i] = values[i];
            dropped_values[i] = 0.0;
            // The products are kept for each pair of nodes because the mean square of a difference
            // cannot be had from the nodes' own mean squares alone.
            for (int j = 0; j < n; ++j) product_sums[i][j] = values[i] * values[j];
        }
        return;
    }
    // With a common period the figures are plain integrals over the window: sums holds the
    // integral of each node value, span_time the length it covers. previous_values is the newest
    // end of the window and dropped_values the oldest, both needed to form trapezoids.
    span_time = 0.0;
    for (int i = 0; i < n; ++i)
        sums[i] = averages[i] = previous_values[i] = dropped_values[i] = 0.0;
}

void result::add_to_statistics(const double* v, double h)
{
    int n = node_count;
    if (multi_frequency) {
        if (!product_sums || !product_sums[n > 0 ? n - 1 : 0]) return;
        // First-order low-pass of 1 s time constant, bilinear rule.
        double k_old = (2.0 - h) / (2.0 + h), k_new = 2.0 * h / (2.0 + h);
        for (int i = 0; i < n; ++i) {
            double x = (v[i] + previous_values[i]) / 2.0;
            sums[i] = k_old * sums[i] + k_new * x;
            averages[i] = sums[i];
        }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                double x = (v[i] * v[j] + previous_values[i] * previous_values[j]) / 2.0;
                double y = k_old * product_sums[i][j] + k_new * x;
                product_sums[i][j] = product_sums[j][i] = y;
            }
        // This waits until the product loop is done, since that loop still needs the old values of
        // all nodes.
        for (int i = 0; i < n; ++i) previous_values[i] = v[i];
        return;
    }
    span_time += h;
    for (int i = 0; i < n; ++i) {
        // Trapezoid rule: going from 2 to 4 in a step of 0.5 adds (4 + 2) / 2 * 0.5 = 1.5. With h
        // = 0, as for the first point, nothing is added and only previous_values moves.
        sums[i] += (v[i] + previous_values[i]) / 2.0 * h;
        averages[i] = span_time != 0.0 ? sums[i] / span_time : 0.0;
        previous_values[i] = v[i];
    }
}

void result::drop_from_statistics(const double* v, double h)
{
    if (multi_frequency) return;  // the filters forget by themselves
    int n = node_count;
    span_time -= h;
    for (int i = 0; i < n; ++i) {
        // Takes off the same trapezoid that add_to_statistics once added, so v and h must be those
        // of the oldest interval still in the window and calls must follow time order.
        // dropped_values then moves to v, the start of the next interval to leave.
        sums[i] -= (v[i] + dropped_values[i]) / 2.0 * h;
        averages[i] = span_time != 0.0 ? sums[i] / span_time : 0.0;
        dropped_values[i] = v[i];
    }
}

// ---------------------------------------------------------------- time points

void result::fill_record(double* rec, double h) const
{
    rec[0] = h;
    rec[1] = 0.0;
    std::memcpy(rec + 2, values, sizeof(double) * node_count);
    // The averages are copied as they stand, so callers update the statistics first; otherwise a
    // record would carry the averages of the point before it.
    if (wide) std::memcpy(rec + 2 + node_count, averages, sizeof(double) * node_count);
}

int result::hand_to_scope(double h, const double* v, const double* means)
{
    return scope_sink().scope_add_sample(h, v, means);
}

// Gives up the run: the store keeps what it holds, the run stops (error 4).
static void stop_run_for_results()
{
    sim_host().stop_simulation();
    sim_set_error(SIM_STOPPED);
}

// Repeats access (an array call that hands back a record) until it gives a
// record or the overflow question ends it: the answer 1 discards the points,
// any answer but 2 (try again) stops the run; both leave no record.
template <class Access>
static double* record_or_ask(result* r, varray* array, Access access)
{
    // Only answer 2 comes round again, with the file limit raised in between. After a discard the
    // caller sees null with records at 0, and add_point and end_span then store the present values
    // as a new first point; after a stop SimError keeps them from doing so.
    for (;;) {
        void* rec;
        int code = access(&rec);
        if (code == VA_OK) return static_cast<double*>(rec);
        int answer = ask_results_overflow(array, code);
        if (answer == 1) {
            r->discard_points();
            return nullptr;
        }
        if (answer != 2) {
            stop_run_for_results();
            return nullptr;
        }
    }
}

double* result::append_record()
{
    // The revision rises before the access, even if that fails, so mean squares kept by
    // node_mean_square are at worst worked out again and never outlive a change.
    m_revision++;
    return record_or_ask(this, &array, [&](void** rec) { return varray_append(&array, rec); });
}

double* result::change_record(int index)
{
    m_revision++;
    return record_or_ask(this, &array,
                         [&](void** rec) { return varray_get(&array, index, 1, rec); });
}

// Copies a record out, so that it survives the next array operation; false
// (and the run stopped) when it cannot be read.
static bool read_record(varray* a, int index, double* out)
{
    void* rec;
    if (varray_get(a, index, 0, &rec) != VA_OK) {
        stop_run_for_results();
        return false;
    }
    // a->record_size bytes are written, so out must be a buffer of full record size such as
    // this_point or prev_point.
    std::memcpy(out, rec, a->record_size);
    return true;
}

void result::discard_points()
{
    m_revision++;
    // The array and the counters that index it are cleared together. With records at 0 the next
    // add_point or end_span goes to store_first, and current_index at -1 makes the window empty
    // until then.
    varray_free(&array);
    records = 0;
    span_count = 0;
    span_start = 0;
    current_index = -1;
    start_statistics();
}

int result::store_first(int tell_scope_open)
{
    if (tell_scope_open) scope_sink().scope_open_store(node_count);
    start_statistics();
    // The first point opens the window with no interval of its own; it is
    // also where the first dropped interval starts.
    add_to_statistics(values, 0.0);
    // The multi-frequency filters never drop an interval, so dropped_values matters only to the
    // windowed integrals.
    if (!multi_frequency) std::memcpy(dropped_values, values, sizeof(double) * node_count);
    double* rec = append_record();
    if (!rec) {
        // Discarded on a fresh array cannot recur; anything else stopped the run.
        return 0;
    }
    fill_record(rec, 0.0);
    records = 1;
    current_index = 0;
    if (wide) {
        span_count = 0;
        // Record 0 has no interval, so the first span counts from record 1. A span_count of 0
        // means that no span has ended yet, which keeps add_point from dropping anything during
        // the first span.
        span_start = 1;
    } else {
        span_count = 1;
    }
    return hand_to_scope(0.0, values, averages);
}

void result::first_point()
{
    if (!m_ok || SimError) return;
    store_first(1);
}

int result::add_point(double h)
{
    if (!m_ok || SimError) return 0;
    if (records == 0) return store_first(0);  // the points were discarded
    int c = current_index + 1;
    if (wide) {
        // The point one span count earlier leaves the window while it still
        // belongs to the previous span.
        int j = c - span_count;
        bool drop = j >= 1 && j < span_start;
        // The leaving record is copied out before the append, since a record pointer does not
        // survive the next array operation. The statistics change only once the new record is at
        // hand, so a failed append leaves them whole.
        if (drop && !read_record(&array, j, prev_point)) return 0;
        double* rec = append_record();
        if (!rec) return records == 0 && !SimError ? store_first(0) : 0;
        records++;
        if (drop) drop_from_statistics(prev_point + 2, prev_point[0]);
        add_to_statistics(values, h);
        fill_record(rec, h);
        current_index = c;
        return hand_to_scope(h, values, averages);
    }
    double* rec;
    // c is the next place in the ring. Past the last record the ring grows; otherwise an old
    // record is reused.
    if (c >= records) {
        rec = append_record();  // the ring grows to the longest span
        if (!rec) return records == 0 && !SimError ? store_first(0) : 0;
        records++;
    } else {
        rec = change_record(c);
        if (!rec) return records == 0 && !SimError ? store_first(0) : 0;
        // Only records below span_count belong to the previous span and still count in the sums.
        // If an earlier span had 100 points and the last one 80, places 80 to 99 hold stale points
        // whose share was already taken off. The drop has to come before fill_record overwrites
        // the record.
        if (c < span_count) drop_from_statistics(rec + 2, rec[0]);
    }
    add_to_statistics(values, h);
    fill_record(rec, h);
    current_index = c;
    return hand_to_scope(h, values, averages);
}

int result::end_span(double h)
{
    if (!m_ok || SimError) return 0;
    if (records == 0) return store_first(0);
    if (wide) {
        int answer = add_point(h);
        if (SimError || records == 0) return answer;
        int e = current_index;
        // What is left of the previous span beyond one span length.
        int j = e - span_count + 1;
        if (j < 1) j = 1;
        // This happens when the new span is shorter. With span_count 100 and span_start 101, a
        // span ending at record 180 has dropped records up to 80 in add_point; the loop drops 81
        // to 100, and the window is then records 101 to 180, so span_count becomes 80.
        for (; j < span_start; ++j) {
            if (!read_record(&array, j, prev_point)) return answer;
            drop_from_statistics(prev_point + 2, prev_point[0]);
        }
        span_count = e - span_start + 1;
        span_start = e + 1;
        return answer;
    }
    // Ring: the end point closes the span in record 0, where the next span
    // starts; the ring then holds exactly the span, each record with the step
    // from its predecessor (record 0 from the last one).
    // The records of a longer previous span that this span no longer covers
    // leave the window. Their share is summed aside and taken off only once
    // record 0 is at hand, so that a run stopped here keeps consistent figures.
    int c = current_index, n = node_count;
    double* share = this_point;  // free outside playback
    double* chain = samples;  // the dropped values as the leftovers pass
    double share_time = 0.0;
    // The chain works on a copy, so dropped_values is still untouched if a read below fails and
    // the function returns.
    std::memcpy(chain, dropped_values, sizeof(double) * n);
    for (int i = 0; i < n; ++i) share[i] = 0.0;
    // Places c + 1 up to span_count - 1 are points of the previous span that this span did not
    // overwrite. They are passed in time order, each trapezoid starting from the value before it.
    for (int j = c + 1; j < span_count && j < records; ++j) {
        if (!read_record(&array, j, prev_point)) return 0;
        double hj = prev_point[0];
        share_time += hj;
        for (int i = 0; i < n; ++i) {
            share[i] += (prev_point[2 + i] + chain[i]) / 2.0 * hj;
            chain[i] = prev_point[2 + i];
        }
    }
    double* rec = change_record(0);
    if (!rec) return records == 0 && !SimError ? store_first(0) : 0;
    if (!multi_frequency) {
        span_time -= share_time;
        for (int i = 0; i < n; ++i) {
            sums[i] -= share[i];
            dropped_values[i] = chain[i];
        }
    }
    // Record 0 closed the previous span, so its interval is the newest of that span and leaves
    // last, after the leftovers above. The new end point then takes its place.
    drop_from_statistics(rec + 2, rec[0]);
    add_to_statistics(values, h);
    fill_record(rec, h);
    // Places 0 to c are the span just closed, c + 1 records. A span that reached c = 79 before its
    // end point gives a ring of 80.
    span_count = c + 1;
    current_index = 0;
    return hand_to_scope(h, values, averages);
}

// ---------------------------------------------------------------- the window

int result::ring_size() const
{
    // During a span the ring still holds the rest of the previous one. With span_count 80,
    // current_index 30 gives 80 records; once the span runs longer, current_index 90 gives 91.
    return span_count > current_index + 1 ? span_count : current_index + 1;
}

void result::window(int* first, int* count) const
{
    if (current_index < 0) {
        *first = 0;
        *count = 0;
        return;
    }
    if (!wide) {
        *first = 0;
        *count = ring_size();
        return;
    }
    // Before the first span end the window is everything so far.
    int n = span_count > 0 ? span_count : current_index + 1;
    // The window cannot hold more than the records that exist.
    if (n > current_index + 1) n = current_index + 1;
    *first = current_index - n + 1;
    *count = n;
}

double result::node_value(const double* rec, int a, int b) const
{
    // A node outside 0 to node_count - 1 reads as 0, so -1 serves as the reference node and
    // node_value(rec, a, -1) is the plain value of a.
    double va = a >= 0 && a < node_count ? rec[2 + a] : 0.0;
    double vb = b >= 0 && b < node_count ? rec[2 + b] : 0.0;
    return va - vb;
}

// Visits the window's records from the oldest to the newest; 0 when one
// could not be read.
template <class F>
int result::walk_window(F&& visit)
{
    int first, count;
    window(&first, &count);
    for (int k = 1; k <= count; ++k) {
        // In the ring the oldest record follows the newest. With 5 records and current_index 2 the
        // order is 3, 4, 0, 1, 2. An empty window never gets here, so the remainder is never taken
        // by 0.
        int index = wide ? first + k - 1 : (current_index + k) % count;
        void* rec;
        if (varray_get(&array, index, 0, &rec) != VA_OK) return 0;
        // A visitor that returns true ends the walk early; that still counts as success, and 0 is
        // returned for a failed read only.
        if (visit(static_cast<const double*>(rec))) break;
    }
    return 1;
}

double result::mean_square(int a, int b, int* constant, int* have)
{
    int dummy;
    if (!have) have = &dummy;
    *have = 0;
    if (constant) *constant = 1;
    if (!m_ok) return 0.0;
    int n = node_count;
    if (a >= n) a = -1;
    if (b >= n) b = -1;
    if (multi_frequency) {
        if (constant) *constant = 0;
        // Rows are made in order: without the last, memory ran out making them.
        if (!product_sums || (n > 0 && !product_sums[n - 1])) return 0.0;
        double v = 0.0;
        if (a >= 0) v += product_sums[a][a];
        if (b >= 0) v += product_sums[b][b];
        // Uses (a - b)^2 = a^2 + b^2 - 2ab on the filtered products. With steady values 3 and 1
        // this gives 9 + 1 - 6 = 4.
        if (a >= 0 && b >= 0) v -= 2.0 * product_sums[b][a];
        *have = 1;
        return v;
    }
    if (records == 0 || current_index < 0) return 0.0;
    void* rec;
    if (varray_get(&array, current_index, 0, &rec) != VA_OK) return 0.0;
    // The walk starts from the newest value, because the window is treated as one closed cycle:
    // the oldest record's step is taken to lead from the newest point to the oldest.
    double e = node_value(static_cast<const double*>(rec), a, b);
    double first = e, time = 0.0, acc = 0.0;
    int same = 1;
    if (!walk_window([&](const double* r) {
            double h = r[0], d = node_value(r, a, b);
            time += h;
            // Trapezoid over the squares: from 2 to 4 in a step of 0.1 adds (4 + 16) / 2 * 0.1 =
            // 1.
            acc += (e * e + d * d) / 2.0 * h;
            // The comparison is exact, so constant stays 1 only if every point of the window
            // equals the newest one.
            if (d != first) same = 0;
            e = d;
            return false;
        }))
        return 0.0;
    if (constant) *constant = same;
    *have = 1;
    return time != 0.0 ? acc / time : 0.0;
}

result::WindowKey result::window_key() const
{
    return {m_revision, current_index, records, span_count, span_start};
}

double result::node_mean_square(int node, int* have)
{
    *have = 0;
    const int n = node_count;
    // Cases with no window to walk, or where the filtered products already hold the answer, go to
    // mean_square, which also settles *have.
    if (!m_ok || multi_frequency || node < 0 || node >= n || records == 0 || current_index < 0) {
        int constant;
        return mean_square(node, -1, &constant, have);
    }
    if (m_node_ms.size() != static_cast<std::size_t>(n) || !(m_node_ms_key == window_key())) {
        void* rec;
        try {
            m_node_ms.assign(n, 0.0);
        } catch (const std::bad_alloc&) {
            m_node_ms.clear();
            int constant;
            return mean_square(node, -1, &constant, have);
        }
        // The key is stored before the records are read. If a read fails, m_node_ms_have stays 0
        // and later calls report no value until the window changes, instead of walking it again
        // for each node.
        m_node_ms_key = window_key();
        m_node_ms_have = 0;
        if (varray_get(&array, current_index, 0, &rec) != VA_OK) return 0.0;
        // Per node the arithmetic of mean_square(node, -1): the same sums in
        // the same order.
        std::vector<double> e(n);
        for (int i = 0; i < n; ++i) e[i] = node_value(static_cast<const double*>(rec), i, -1);
        std::vector<double>& acc = m_node_ms;
        double time = 0.0;
        if (!walk_window([&](const double* r) {
                const double h = r[0];
                time += h;
                for (int i = 0; i < n; ++i) {
                    const double d = node_value(r, i, -1);
                    acc[i] += (e[i] * e[i] + d * d) / 2.0 * h;
                    e[i] = d;
                }
                return false;
            }))
            return 0.0;
        for (int i = 0; i < n; ++i) acc[i] = time != 0.0 ? acc[i] / time : 0.0;
        m_node_ms_have = 1;
    }
    *have = m_node_ms_have;
    return m_node_ms_have ? m_node_ms[node] : 0.0;
}

double result::mean(int a, int b, int* have)
{
    int dummy;
    if (!have) have = &dummy;
    *have = 0;
    if (!m_ok) return 0.0;
    int n = node_count;
    if (a >= n) a = -1;
    if (b >= n) b = -1;
    if (multi_frequency) {
        *have = 1;
        return (a >= 0 ? averages[a] : 0.0) - (b >= 0 ? averages[b] : 0.0);
    }
    if (records == 0 || current_index < 0) return 0.0;
    void* rec;
    if (varray_get(&array, current_index, 0, &rec) != VA_OK) return 0.0;
    // As in mean_square, the newest point serves as the predecessor of the oldest. The integral is
    // taken afresh from the records; the running averages are used only for multi-frequency runs.
    double e = node_value(static_cast<const double*>(rec), a, b);
    double time = 0.0, acc = 0.0;
    if (!walk_window([&](const double* r) {
            double h = r[0], d = node_value(r, a, b);
            time += h;
            acc += (d + e) / 2.0 * h;
            e = d;
            return false;
        }))
        return 0.0;
    *have = 1;
    return time != 0.0 ? acc / time : 0.0;
}

double result::meter_reading(int a, int b, int dc)
{
    if (!m_ok) return 0.0;
    int n = node_count;
    if (a >= n) a = -1;
    if (b >= n) b = -1;
    if (phasor_results) {
        double va = a >= 0 ? values[a] : 0.0, vb = b >= 0 ? values[b] : 0.0;
        if (dc) return va - vb;
        double sum = 0.0;
        for (const ACResults* r = phasors; r; r = r->next) {
            double re = 0.0, im = 0.0;
            if (a >= 0) {
                // Magnitude and phase are turned into real and imaginary parts, since two phasors
                // can only be subtracted in that form.
                re += r->polar[2 * a] * std::cos(r->polar[2 * a + 1]);
                im += r->polar[2 * a] * std::sin(r->polar[2 * a + 1]);
            }
            if (b >= 0) {
                re -= r->polar[2 * b] * std::cos(r->polar[2 * b + 1]);
                im -= r->polar[2 * b] * std::sin(r->polar[2 * b + 1]);
            }
            // A sine of amplitude A has a mean square of A^2 / 2, and those of different
            // frequencies add. Amplitudes 3 and 4 give 4.5 + 8 = 12.5, an RMS of about 3.54.
            sum += (re * re + im * im) / 2.0;
        }
        return std::sqrt(sum);
    }
    double m = mean(a, b);
    if (dc) return m;
    int constant = 0;
    double ms = mean_square(a, b, &constant);
    // A value that never changed reads exactly 0, without the rounding left by the subtraction
    // below. This also covers a window without points, for which mean_square leaves constant at 1.
    if (constant) return 0.0;
    // Rounding can take the difference a little below 0 for a nearly steady value.
    double var = ms - m * m;
    return var > 0.0 ? std::sqrt(var) : 0.0;
}

// ---------------------------------------------------------------- playback

int result::play_phasors()
{
    SimHost& host = sim_host();
    double dt = scope_sink().scope_time_step(scope_sink().scope_span(highest_ac_frequency));
    int old_edge = scope_sink().scope_set_end_at_edge(1);
    scope_sink().scope_open_store(node_count);
    // The samples start afresh, and so do the points kept with them.
    if (wide) discard_points();
    int stopped = 0;
    double tau = 0.0, left;
    while (dt > 0.0 && (left = scope_sink().scope_time_to_edge()) > 0.0) {
        // The last step is fitted to the edge. With dt = 1 and 0.4 left it shrinks to 0.4; with
        // 1.005 left it stretches to 1.005, so no tiny step of 0.005 remains.
        if (1.01 * dt > left) dt = left;
        for (int i = 0; i < node_count; ++i) {
            // Each sample is the DC value plus one sine per AC solution at time tau. The first is
            // taken at tau = 0, because tau advances only after the sample has been handed over.
            double s = values[i];
            for (const ACResults* r = phasors; r; r = r->next)
                s += r->polar[2 * i] * std::sin(TWO_PI * r->frequency * tau + r->polar[2 * i + 1]);
            samples[i] = s;
        }
        if (wide) {
            double* rec = append_record();
            if (!rec) {
                stopped = 1;
                break;
            }
            rec[0] = dt;
            rec[1] = 0.0;
            std::memcpy(rec + 2, samples, sizeof(double) * node_count);
            // The DC values go in as the averages, since the sines have a mean of zero.
            std::memcpy(rec + 2 + node_count, values, sizeof(double) * node_count);
            current_index = records++;
        }
        if (hand_to_scope(dt, samples, values) != 0 || host.poll_sim_events()) {
            stopped = 1;
            break;
        }
        tau += dt;
    }
    // Both the normal end and the breaks pass through here, so the oscilloscope gets its earlier
    // edge setting back.
    scope_sink().scope_set_end_at_edge(old_edge);
    return stopped;
}

int result::play_steady_span()
{
    SimHost& host = sim_host();
    int first, count;
    window(&first, &count);
    if (count <= 0 || !read_record(&array, current_index, this_point)) return 0;
    int old_edge = scope_sink().scope_set_end_at_edge(1);
    int n = node_count, width = wide ? 2 * n : n;
    // pos starts at the newest point, so the first step in the loop wraps to the oldest and the
    // span repeats without a seam.
    int pos = wide ? count - 1 : current_index;  // the newest point of the window
    int stopped = 0;
    double cycle_time = 0.0;
    int cycle_points = 0;
    double left;
    while ((left = scope_sink().scope_time_to_edge()) > 0.0) {
        // The previous point is saved before this_point is overwritten, as the last step may have
        // to be interpolated from it.
        std::memcpy(prev_point, this_point, record_size);
        if (wide) {
            pos = (pos + 1) % count;
            // The source window stays fixed at first and count although wide playback appends
            // records behind it, so the same span is repeated.
            if (!read_record(&array, first + pos, this_point)) break;
        } else {
            pos = (pos + 1) % count;
            current_index = pos;
            if (!read_record(&array, pos, this_point)) break;
        }
        double h = this_point[0];
        if (1.01 * h > left) {
            // With 0.3 left of a step of 0.5, f is 0.6 and the point lies 60 % of the way from the
            // previous one; wide results interpolate the averages too. Only the copy in this_point
            // changes, not the stored span.
            double f = left / h;
            for (int i = 0; i < width; ++i)
                this_point[2 + i] = prev_point[2 + i] + f * (this_point[2 + i] - prev_point[2 + i]);
            this_point[0] = h = left;
        }
        if (wide) {
            double* rec = append_record();
            if (!rec) {
                stopped = 1;
                break;
            }
            // The played point becomes a record of its own, so current_index moves on and the
            // window follows the playback.
            std::memcpy(rec, this_point, record_size);
            current_index = records++;
        }
        const double* means = wide ? this_point + 2 + n : averages;
        if (hand_to_scope(h, this_point + 2, means) != 0 || host.poll_sim_events()) {
            stopped = 1;
            break;
        }
        // A window whose steps add up to nothing would never reach the edge.
        cycle_time += h;
        if (++cycle_points >= count) {
            if (cycle_time <= 0.0) break;
            cycle_time = 0.0;
            cycle_points = 0;
        }
    }
    scope_sink().scope_set_end_at_edge(old_edge);
    return stopped;
}

int result::play_window()
{
    SimHost& host = sim_host();
    int n = node_count;
    int stopped = 0;
    walk_window([&](const double* r) {
        const double* means = wide ? r + 2 + n : averages;
        if (hand_to_scope(r[0], r + 2, means) != 0 || host.poll_sim_events()) {
            stopped = 1;
            return true;
        }
        return false;
    });
    return stopped;
}

int result::play()
{
    if (!m_ok) return 0;
    // Phasor results come first whatever playback says, since the stored time points are not what
    // the values then stand for.
    if (phasor_results) return play_phasors();
    if (playback) return play_steady_span();
    return play_window();
}

// ---------------------------------------------------------------- overflow question

int ask_results_overflow(varray* array, int code)
{
    SimHost& host = sim_host();
    int discard = 0;
    if (code == VA_FILE_LIMIT) {
        // The answers are tested by position in this array, so its order must match the tests
        // below: 1 is the raise button, 2 the discard button, and anything else gives up.
        static const int buttons[] = {MSG_OVERFLOW_STOP, MSG_OVERFLOW_RAISE, MSG_OVERFLOW_DISCARD};
        int answer = host.msg_buttons(MSG_OVERFLOW_TITLE, MSG_OVERFLOW_TEXT, buttons, 3, 0);
        if (answer == 1) {
            varray_set_limit(array, ONE_GB);
            return 2;
        }
        discard = answer == 2;
    } else if (code == VA_WRITE_FAILED) {
        static const int buttons[] = {MSG_WRITE_FAILED_STOP, MSG_WRITE_FAILED_DISCARD};
        int answer = host.msg_buttons(MSG_WRITE_FAILED_TITLE, MSG_WRITE_FAILED_TEXT, buttons, 2, 0);
        discard = answer == 1;
    }
    // An error code other than the two above asks nothing and lands here as giving up.
    if (!discard) return 0;
    varray_free(array);
    // Emptying the array alone would leave the store's counters pointing at records that are gone,
    // so the store that owns it is reset as well.
    if (current_results && array == &current_results->array) current_results->discard_points();
    scope_sink().scope_discard_samples();
    return 1;
}

// ---------------------------------------------------------------- the current store

void free_results()
{
    delete current_results;
    current_results = nullptr;
}

int results_present() { return current_results != nullptr; }

int result_node_of_terminal(int slot)
{
    return current_results ? current_results->node_of_terminal(slot) : -1;
}

double result_longest_period() { return current_results ? current_results->longest_period() : 0.0; }

const double* result_point(int index)
{
    return current_results ? current_results->point(index) : nullptr;
}

void play_results()
{
    if (current_results) current_results->play();
}

void result_first_point()
{
    if (current_results) current_results->first_point();
}

int result_add_point(double h) { return current_results ? current_results->add_point(h) : 0; }

int result_end_span(double h) { return current_results ? current_results->end_span(h) : 0; }

double result_mean_square(int a, int b, int* constant)
{
    if (!current_results) {
        // The same answer an empty store gives: no change and a mean square of 0.
        if (constant) *constant = 1;
        return 0.0;
    }
    return current_results->mean_square(a, b, constant);
}

double result_mean(int a, int b) { return current_results ? current_results->mean(a, b) : 0.0; }

double result_meter_reading(int a, int b, int dc)
{
    return current_results ? current_results->meter_reading(a, b, dc) : 0.0;
}

// Plays the store it is given, which need not be the current one.
int result_play(result* store) { return store ? store->play() : 0; }
