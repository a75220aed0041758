// Where a run's results go: each instrument registers the sink of its own
// protocol (at most one of each instrument, any number of meter readouts).
// A kind with no sink registered gets the base class, which answers as if
// that instrument were not in the circuit.
#pragma once
#include <vector>

// The oscilloscope: the time points of a transient or of a playback, the
// sweep that decides where time points fall, and its screen.
class ScopeSink {
public:
    virtual ~ScopeSink() = default;
    virtual void scope_open_store(int node_count) { (void)node_count; }
    // 1 when this sample ended a sweep.
    virtual int scope_add_sample(double h, const double* values, const double* means)
    {
        (void)h;
        (void)values;
        (void)means;
        return 0;
    }
    virtual double scope_span(double frequency) { return frequency != 0.0 ? 1.0 / frequency : 0.1; }
    // The first step of a span: span / time points per screen.
    virtual double scope_time_step(double span);
    virtual double scope_screen_time() { return 0.1; }
    virtual double scope_next_break(double t) { return t; }
    virtual double scope_time_to_edge() { return 0.0; }
    virtual void scope_discard_samples() {}
    virtual int scope_set_end_at_edge(int on)
    {
        (void)on;
        return 0;
    }
    virtual void scope_redraw() {}
    // Drawing context of a run: 0 when it could not be opened.
    virtual int scope_open_drawing() { return 1; }
    virtual void scope_release_drawing() {}
    // The node at the far end of the wire on input 0 or 1 (-1: ground), or
    // -2 when that input carries no wire (the iteration dump).
    virtual int scope_channel_node(int channel)
    {
        (void)channel;
        return -2;
    }
};

// The Bode plotter: the sweep's point series (0 when it cannot be made), the
// first frequency (-1 when the final is not above the initial one), the
// next one (0 when done), one point of complex node values (0 on failure),
// freeing the series and the redraw of the plot.
class BodeSink {
public:
    virtual ~BodeSink() = default;
    virtual int bode_alloc_series() { return 1; }
    virtual double bode_first_frequency() { return -1.0; }
    virtual double bode_next_frequency() { return 0.0; }
    virtual int bode_add_point(int store_nodes, int circuit_nodes, const double* complex_values)
    {
        (void)store_nodes;
        (void)circuit_nodes;
        (void)complex_values;
        return 1;
    }
    virtual void bode_free_series() {}
    virtual void bode_redraw() {}
};

// The logic analyzer: its screen time (0: none), the samples of its inputs
// at every accepted time point, and their release when a run's results are
// discarded.
class LogicSink {
public:
    virtual ~LogicSink() = default;
    virtual double logic_screen_time() { return 0.0; }
    virtual void logic_add_sample(double t, int inputs, int clock)
    {
        (void)t;
        (void)inputs;
        (void)clock;
    }
    virtual void logic_free_samples() {}
    // A run with the analyzer in the circuit starts (its device is built).
    virtual void logic_run_start() {}
};

// The word generator: its frequency (0: none) and the output bits (eight
// data bits, then the clock) it gives when advanced to t with a trigger
// level.
class WordGenSink {
public:
    virtual ~WordGenSink() = default;
    virtual double wordgen_frequency() { return 0.0; }
    virtual int wordgen_advance(double t, int trigger)
    {
        (void)t;
        (void)trigger;
        return 0;
    }
    // The time after t at which the outputs change next (0: none).
    virtual double wordgen_next_break(double t)
    {
        (void)t;
        return 0.0;
    }
    // A run with the generator in the circuit starts.
    virtual void wordgen_reset() {}
};

// The logic converter: advanced to t with its output level, it gives the
// input levels of the current truth-table row.
class ConverterSink {
public:
    virtual ~ConverterSink() = default;
    virtual int converter_advance(double t, int level)
    {
        (void)t;
        (void)level;
        return 0;
    }
    // The time after t at which the next row is driven (0: none).
    virtual double converter_next_break(double t)
    {
        (void)t;
        return 0.0;
    }
    // A run with the converter in the circuit starts: the rows from the first.
    virtual void converter_reset() {}
};

// A meter readout: refreshed from the result store.
class MeterSink {
public:
    virtual ~MeterSink() = default;
    virtual void meters_refresh() {}
};

// The registered sink of a kind, or the base class when none is. The caller
// keeps a registered sink alive; null unregisters.
ScopeSink& scope_sink();
BodeSink& bode_sink();
LogicSink& logic_sink();
WordGenSink& wordgen_sink();
ConverterSink& converter_sink();
void set_scope_sink(ScopeSink* sink);
void set_bode_sink(BodeSink* sink);
void set_logic_sink(LogicSink* sink);
void set_wordgen_sink(WordGenSink* sink);
void set_converter_sink(ConverterSink* sink);

// Meter readouts: any number, refreshed in the order registered.
void add_meter_sink(MeterSink* sink);
void remove_meter_sink(MeterSink* sink);
void refresh_meters();
