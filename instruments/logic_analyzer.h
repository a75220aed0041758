// The logic analyzer without its face: eight inputs and the clock sampled
// at every accepted time point, the trigger (pattern, any edge, external
// clock), the traces drawn screen by screen and the triggered samples kept
// in pages for redrawing, and its Vl record (the older VL is read too). It
// is the run's logic sink (engine/analysis/result_sinks.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/result_sinks.h"

constexpr int LOGIC_INPUTS = 8;
constexpr int LOGIC_SCREEN_PIXELS = 257;  // trace pixels across the screen
constexpr int LOGIC_PAGE_SAMPLES = 256;

enum LogicTriggerMode : int { LOGIC_PATTERN = 1, LOGIC_ANY_EDGE = 2, LOGIC_EXTERNAL = 3 };

struct LogicSettings {
  int trigger_edge = 1;  // 1 rising, 2 falling
  int trigger_mode = LOGIC_PATTERN;
  int time_base = 21;  // the oscilloscope's table: 1 ms/div
  char pattern[LOGIC_INPUTS + 1] = "xxxxxxxx";  // character k is input 7 - k
};

// 1 when text is eight characters of "01x".
int logic_pattern_valid(const char* text);

struct LogicRecord {
  double time;
  uint8_t levels[LOGIC_INPUTS];
};

// Where the traces go, in the screen's pixels (x from the screen's left,
// the y the Part's positions give): a line of an input in a palette colour.
using LogicTraceOutput = void (*)(int input, int x0, int y0, int x1, int y1, int colour);

class LogicAnalyzer : public LogicSink {
 public:
  LogicSettings settings;

  // The sink's answers.
  double logic_screen_time() override;
  void logic_add_sample(double t, int inputs, int clock) override;
  void logic_free_samples() override;
  // A run starts: the samples of the one before go.
  void logic_run_start() override { logic_free_samples(); }

  // One sample: levels 0, 1 or 2 (unknown) for the inputs, and the clock.
  void logic_sample(double t, const uint8_t levels[LOGIC_INPUTS], int clock);
  // Redraws the stored samples of the current screen (the paint hook and a
  // time-base change).
  void logic_replay();
  // "clr": untriggered, the screen and the samples cleared.
  void logic_clear();
  // The model parameter of the extension interface: 0 seconds per
  // division (1); other indexes leave the value (0).
  int logic_get_param(int index, double* value) const;

  // The colour of an input's trace, -1 when its terminal carries no wire
  // (null: every input drawn in colour 0).
  void set_input_colour(int (*colour)(int input)) { m_colour = colour; }
  void set_trace_output(LogicTraceOutput out) { m_out = out; }
  // Told when the screen is cleared, and when the level characters or the
  // value change.
  void set_clear_output(void (*clear)()) { m_clear = clear; }
  void set_changed_output(void (*changed)()) { m_changed = changed; }

  // The Vl record with CR LF; reading takes the text after "Vl" or "VL"
  // (old: no time base) into *out, 0 with *why set when it is bad.
  std::string logic_format_record() const;
  static int logic_parse_record(const char* text, int old, LogicSettings* out, std::string* why);

  int triggered() const { return m_triggered; }
  int trace_x() const { return m_trace_x; }
  double trigger_time() const { return m_trigger_time; }
  double screen_start() const { return m_screen_start; }
  int value() const { return m_value; }
  int level(int input) const { return m_current[input]; }
  int sample_count() const { return m_count; }
  const LogicRecord& sample(int i) const {
    return m_pages[i / LOGIC_PAGE_SAMPLES][i % LOGIC_PAGE_SAMPLES];
  }
  // The capture stopped for want of memory (until the samples are freed).
  int out_of_memory() const { return m_no_memory; }

  ~LogicAnalyzer() override { logic_free_samples(); }

 private:
  void process(double t, const uint8_t* levels, int clock);
  bool trigger_test() const;
  bool store(double t, const uint8_t* levels);
  void clear_screen();
  void clear_times();
  double seconds_per_division() const;

  uint8_t m_current[LOGIC_INPUTS + 1] = {2, 2, 2, 2, 2, 2, 2, 2, 2};
  uint8_t m_previous[LOGIC_INPUTS + 1] = {2, 2, 2, 2, 2, 2, 2, 2, 2};
  int m_trace_x = 0, m_triggered = 0, m_value = 0, m_replaying = 0;
  double m_trigger_time = 0.0, m_screen_start = 0.0, m_last_time = 0.0;
  std::vector<LogicRecord*> m_pages;
  int m_count = 0, m_no_memory = 0;
  int (*m_colour)(int input) = nullptr;
  LogicTraceOutput m_out = nullptr;
  void (*m_clear)() = nullptr;
  void (*m_changed)() = nullptr;
};

// The logic analyzer of the program (the run's sink once installed).
LogicAnalyzer& logic_analyzer();
