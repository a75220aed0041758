// The registered result sinks.
#include "engine/analysis/result_sinks.h"

#include <algorithm>

#include "engine/analysis/sim_host.h"

namespace {

// Plain pointers without ownership: a sink must be unregistered before it is destroyed. Null means
// none is registered.
ScopeSink* g_scope = nullptr;
BodeSink* g_bode = nullptr;
LogicSink* g_logic = nullptr;
WordGenSink* g_wordgen = nullptr;
ConverterSink* g_converter = nullptr;

std::vector<MeterSink*>& meter_sinks()
{
    // Created at first use, so a sink may be added even while other files' static objects are
    // still being set up.
    static std::vector<MeterSink*> list;
    return list;
}

// The registered sink, else the base class: no such instrument.
template <class Sink>
Sink& registered_or_none(Sink* sink)
{
    static Sink none;
    return sink ? *sink : none;
}

}  // namespace

double ScopeSink::scope_time_step(double span)
{
    const int points = sim_host().settings.time_points;
    // A span of 2 with 400 points gives 0.005; a setting of 0 or less falls back to 100 points,
    // here 0.02.
    return span / (points > 0 ? points : 100);
}

ScopeSink& scope_sink() { return registered_or_none(g_scope); }
BodeSink& bode_sink() { return registered_or_none(g_bode); }
LogicSink& logic_sink() { return registered_or_none(g_logic); }
WordGenSink& wordgen_sink() { return registered_or_none(g_wordgen); }
ConverterSink& converter_sink() { return registered_or_none(g_converter); }
// Registering replaces the earlier sink, and null takes it away; the same holds for the four
// setters below.
void set_scope_sink(ScopeSink* sink) { g_scope = sink; }
void set_bode_sink(BodeSink* sink) { g_bode = sink; }
void set_logic_sink(LogicSink* sink) { g_logic = sink; }
void set_wordgen_sink(WordGenSink* sink) { g_wordgen = sink; }
void set_converter_sink(ConverterSink* sink) { g_converter = sink; }

void add_meter_sink(MeterSink* sink)
{
    auto& list = meter_sinks();
    // Null and repeated sinks are ignored, so a refresh calls each one once.
    if (sink && std::find(list.begin(), list.end(), sink) == list.end()) list.push_back(sink);
}

void remove_meter_sink(MeterSink* sink)
{
    auto& list = meter_sinks();
    // Removing a sink that is not in the list changes nothing.
    list.erase(std::remove(list.begin(), list.end(), sink), list.end());
}

void refresh_meters()
{
    // A copy: a readout may remove itself while refreshed.
    const std::vector<MeterSink*> list = meter_sinks();
    // Sinks added during the round are first called at the next refresh.
    for (MeterSink* m : list) m->meters_refresh();
}
