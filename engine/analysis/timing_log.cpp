/*
 * Writes two independent text logs, one line per finished run and one per solved point, each
 * silent while its file is closed. For the first, a run starts the clock, the analysis may mark
 * the end of set-up, and the report splits the elapsed host ticks at that mark. Both flush after
 * each line, so what was written survives a later crash.
 */
#include "engine/analysis/timing_log.h"

#include <cstdio>
#include <cstring>

#include "engine/analysis/sim_host.h"

namespace {

FILE* timing_file = nullptr;
char timing_label[40] = "";
double clock_start = 0.0;
// Negative means not marked yet, as 0 is a valid clock reading.
double setup_end = -1.0;

FILE* dump_file = nullptr;
char dump_title[40] = "";
int dump_lines = 0;

void keep_text(char (&dst)[40], const char* src)
{
    // The array reference keeps sizeof at 40; longer text is cut and still terminated.
    std::snprintf(dst, sizeof dst, "%s", src ? src : "");
}

// Centiseconds as "seconds.hundredths" fields.
long whole(double cs) { return static_cast<long>(cs) / 100; }
// 1234.7 centiseconds give 12 and 34, printed as 12.34.
long hundredths(double cs) { return static_cast<long>(cs) % 100; }

}  // namespace

int timing_log_open(const char* path)
{
    timing_log_close();
    if (!path || !*path) return 1;
    timing_file = std::fopen(path, "a");
    return timing_file ? 1 : 0;
}

void timing_log_close()
{
    if (timing_file) std::fclose(timing_file);
    timing_file = nullptr;
}

void timing_set_label(const char* label) { keep_text(timing_label, label); }

void timing_start()
{
    clock_start = sim_host().tick_cs();
    // Drops the mark of an earlier cycle, which would otherwise split this one wrongly.
    setup_end = -1.0;
}

void timing_mark_setup() { setup_end = sim_host().tick_cs(); }

void timing_report()
{
    if (!timing_file) return;
    double now = sim_host().tick_cs();
    // A cycle that never reached an analysis spent all its time in set-up.
    double mark = setup_end >= 0 ? setup_end : now;
    // Start 100, mark 150 and now 400 give set-up 0.50, execution 2.50 and total 3.00. Negative
    // spans, from a clock that went back, become 0 below.
    double setup = mark - clock_start, exec = now - mark, total = now - clock_start;
    if (setup < 0) setup = 0;
    if (exec < 0) exec = 0;
    if (total < 0) total = 0;
    std::fprintf(timing_file, "setup %4ld.%02ld   execution %4ld.%02ld   total %4ld.%02ld   %s\n",
                 whole(setup), hundredths(setup), whole(exec), hundredths(exec), whole(total),
                 hundredths(total), timing_label);
    std::fflush(timing_file);
}

int dump_open(const char* path)
{
    dump_close();
    if (!path || !*path) return 1;
    dump_file = std::fopen(path, "w");
    dump_lines = 0;
    return dump_file ? 1 : 0;
}

void dump_close()
{
    if (dump_file) std::fclose(dump_file);
    dump_file = nullptr;
}

int dump_is_open() { return dump_file ? 1 : 0; }

void dump_set_title(const char* title) { keep_text(dump_title, title); }

void dump_point(double t, int iterations, long total, const Matrix* working)
{
    if (!dump_file) return;
    // Written with the first point, not on opening, so the title may be set after dump_open.
    if (dump_lines == 0 && dump_title[0]) std::fprintf(dump_file, "%s\n\n", dump_title);
    std::fprintf(dump_file, "%3d %12.4e %2d %4ld", ++dump_lines, t, iterations, total);
    for (int ch = 0; ch < 2; ch++) {
        int node = scope_sink().scope_channel_node(ch);
        if (node < -1) continue;  // no wire on this input
        double re = 0.0, im = 0.0;
        // Ground (-1), a missing matrix or a node beyond its size prints 0, which keeps the column
        // in place.
        if (working && node >= 0 && node < working->n) {
            if (working->real) {
                re = working->x[node];
            } else {
                // Complex solutions store pairs: node 3 has its real part in x[6] and its
                // imaginary part in x[7].
                re = working->x[2 * node];
                im = working->x[2 * node + 1];
            }
        }
        std::fprintf(dump_file, " %12.4e", re);
        if (im != 0.0) std::fprintf(dump_file, "%+12.4e", im);
    }
    std::fputc('\n', dump_file);
    std::fflush(dump_file);
}
