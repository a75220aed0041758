// The result store of a run: the node values of the latest solution, the
// time points of the last span (or of the whole run with wide results), the
// running averages and mean squares the meters read, the phasors of the AC
// steady state and the terminal-to-node map the instruments use. It outlives
// the run: the instruments read it until the next run or reset.
//
// Time-point record (in the paged array): h (the step that led to the point,
// 0 for the first), a reserved 0, the n node values and, with wide results,
// the n running averages at that point.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/circuit/sim_alloc.h"
#include "engine/results/varray.h"

// One AC steady-state solution (tag "acVector"): per node magnitude and phase
// in radians, the ground node last.
struct ACResults {
    ACResults* next;
    double frequency;
    double* polar;  // 2 x node count doubles: magnitude, phase
};

class result {
public:
    SIM_ALLOCATED_CLASS

    // Takes the record form (wide results or not) and the swap-file limit
    // from the analysis settings. A store whose arrays could not be allocated
    // sets error 3 and stays empty (ok() is false).
    result(int node_count, int terminal_count);
    ~result();
    result(const result&) = delete;
    result& operator=(const result&) = delete;

    bool ok() const { return m_ok; }

    // Fields in their order of use.
    int node_count;
    int* terminal_map;  // node of each terminal slot; -1 = none
    int terminal_count;
    double* values;  // node values of the latest solution; ground last, 0
    double* samples;  // scratch values of the steady-state playback
    int phasor_results = 1;  // 1: values hold a DC point, the phasor list the AC parts
    double lowest_ac_frequency = 0.0, highest_ac_frequency = 0.0;
    ACResults* phasors = nullptr;  // newest first
    int multi_frequency = 0;  // AC sources of more than one frequency
    double* previous_values;
    double* dropped_values;
    double** product_sums = nullptr;  // multi-frequency only (tag "v2Sum"), n rows of n
    double* sums;
    double* averages;
    double* this_point;  // playback buffers (tags "thisTp", "prevTp")
    double* prev_point;
    int record_size;
    int playback = 0;  // the transient reached steady state: play the last span back
    double span_time = 0.0;
    int current_index = -1;
    int span_count = 0;
    int span_start = 0;
    int records = 0;
    varray array;
    int wide;  // the record form this store was made with

    // Engine side.
    // The first time point of a transient, from values.
    void first_point();
    // A new time point (values) reached with step h; returns the oscilloscope's
    // end-of-sweep answer (1 = its sweep ended).
    int add_point(double h);
    // The time point that closes a span.
    int end_span(double h);
    // Mean of V(a) - V(b)^2 over the span window; *constant = 1 when V did not
    // change. *have = 0 when there is no value (no points, or a point could not
    // be read).
    double mean_square(int a, int b, int* constant, int* have = nullptr);
    // mean_square(node, ground) with the same numbers, for the steady-state
    // test that asks it of every node in turn: one walk over the window gives
    // every node's value, kept until the window changes.
    double node_mean_square(int node, int* have);
    double mean(int a, int b, int* have = nullptr);
    // The reading of a meter between nodes a and b: the average (dc) or the
    // RMS without its DC part.
    double meter_reading(int a, int b, int dc);
    // Hands the results to the oscilloscope (phasors synthesised, the steady
    // span played back, or the window's points). 1 when the oscilloscope ended
    // its sweep or the user interrupted.
    int play();

    // Switches between phasor and time-point results.
    void set_phasor_results(int on) { phasor_results = on; }
    // A new AC solution for frequency f at the head of the phasor list, zeroed;
    // null (error 3) when memory runs out.
    ACResults* add_ac_results(double f);
    void free_phasors();

    int node_of_terminal(int slot) const;
    // 1 / lowest AC frequency, 0 when none.
    double longest_period() const;
    // The record at index with wide results, else null; valid until the next
    // operation on the store.
    const double* point(int index);

    // The store after the overflow question discarded its points.
    void discard_points();

private:
    bool m_ok = true;
    // Raised by every write of a record; with the window's place it tells
    // whether the kept mean squares still hold.
    std::uint64_t m_revision = 0;
    struct WindowKey {
        std::uint64_t revision;
        int current_index, records, span_count, span_start;
        bool operator==(const WindowKey&) const = default;
    };
    WindowKey window_key() const;
    std::vector<double> m_node_ms;  // per node; empty when not kept
    WindowKey m_node_ms_key{};
    int m_node_ms_have = 0;

    double* alloc_doubles(int n, const char* tag);
    void start_statistics();
    void add_to_statistics(const double* v, double h);
    void drop_from_statistics(const double* v, double h);
    // Writes (h, values [, averages]) into a record.
    void fill_record(double* rec, double h) const;
    // Appends a record, asking the overflow question when the array is full;
    // null when the run had to stop.
    double* append_record();
    // Reads a record for change in the ring, with the same question on failure.
    double* change_record(int index);
    // The first point of an (emptied) array.
    int store_first(int tell_scope_open);
    int hand_to_scope(double h, const double* v, const double* means);
    // The window of time points: ring size, or first index and count.
    int ring_size() const;
    void window(int* first, int* count) const;
    double node_value(const double* rec, int a, int b) const;
    template <class F>
    int walk_window(F&& visit);
    int play_phasors();
    int play_steady_span();
    int play_window();
};

// The current result store, null when none.
extern result* current_results;

// The operations the instruments and the run use on the current store.
void free_results();
int results_present();
int result_node_of_terminal(int slot);
double result_longest_period();
const double* result_point(int index);
void play_results();
void result_first_point();
int result_add_point(double h);
int result_end_span(double h);
double result_mean_square(int a, int b, int* constant);
double result_mean(int a, int b);
double result_meter_reading(int a, int b, int dc);
int result_play(result* store);

// The question when the swap file reaches its limit (code 3) or a write to it
// failed (code 4): 2 try again (limit raised), 1 try again (points
// discarded), 0 give up.
int ask_results_overflow(varray* array, int code);
