/*
 * Turns a stream of timed logic levels into triggered traces, and keeps the samples of the current
 * screen so they can be drawn again. logic_add_sample unpacks the run's bits, logic_sample updates
 * the value, and process tests the trigger, stores and draws. Once the screen is full, the next
 * sample starts a new screen aligned to the trigger time and the stored count returns to zero.
 * logic_replay sends the stored samples through process again, with m_replaying set so that they
 * are not stored twice. The last two functions write and read the settings as a text record.
 */
#include "instruments/logic_analyzer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/files/app_message.h"
#include "instruments/oscilloscope.h"
#include "messages/wvyr_msg.h"

int logic_pattern_valid(const char* text) {
  // The length test must come first: strchr would also find the terminating zero of "01x" and
  // accept it.
  if (!text || std::strlen(text) != LOGIC_INPUTS) return 0;
  for (int i = 0; i < LOGIC_INPUTS; ++i)
    if (!std::strchr("01x", text[i])) return 0;
  return 1;
}

LogicAnalyzer& logic_analyzer() {
  static LogicAnalyzer analyzer;
  return analyzer;
}

double LogicAnalyzer::seconds_per_division() const {
  return scope_seconds_per_division(settings.time_base);
}

// A screen is 16 divisions wide, so 1 ms per division gives 16 ms.
double LogicAnalyzer::logic_screen_time() { return 16 * seconds_per_division(); }

void LogicAnalyzer::logic_add_sample(double t, int inputs, int clock) {
  uint8_t levels[LOGIC_INPUTS];
  // Bit i is input i: the value 5 sets inputs 0 and 2 high.
  for (int i = 0; i < LOGIC_INPUTS; ++i) levels[i] = uint8_t((inputs >> i) & 1);
  logic_sample(t, levels, clock ? 1 : 0);
}

// Also ends the out-of-memory state, so capture can start again; the trigger state stays as it is.
void LogicAnalyzer::logic_free_samples() {
  for (LogicRecord* page : m_pages) delete[] page;
  m_pages.clear();
  m_pages.shrink_to_fit();
  m_count = 0;
  m_no_memory = 0;
}

int LogicAnalyzer::logic_get_param(int index, double* value) const {
  if (index != 0) return 0;
  *value = seconds_per_division();
  return 1;
}

void LogicAnalyzer::clear_screen() {
  m_trace_x = 0;
  if (m_clear) m_clear();
}

void LogicAnalyzer::clear_times() { m_trigger_time = m_screen_start = m_last_time = 0.0; }

void LogicAnalyzer::logic_clear() {
  m_triggered = 0;
  clear_screen();
  // 2 marks an unknown level; the loop runs one past the inputs to include the clock.
  for (int i = 0; i <= LOGIC_INPUTS; ++i) m_current[i] = m_previous[i] = 2;
  m_value = 0;
  clear_times();
  // The pages stay allocated and are filled again from the start.
  m_count = 0;
  if (m_changed) m_changed();
}

bool LogicAnalyzer::trigger_test() const {
  const uint8_t want = settings.trigger_edge == 2 ? 0 : 1;
  switch (settings.trigger_mode) {
    case LOGIC_ANY_EDGE:
      for (int i = 0; i < LOGIC_INPUTS; ++i)
        if (m_previous[i] != m_current[i] && m_current[i] == want) return true;
      return false;
    case LOGIC_EXTERNAL:
      return m_previous[LOGIC_INPUTS] == 1 - want && m_current[LOGIC_INPUTS] == want;
    default:
      for (int k = 0; k < LOGIC_INPUTS; ++k) {
        const char c = settings.pattern[k];
        // Characters run from the highest input down: "1xxxxxxx" needs input 7 high, and
        // "xxxxxxxx" triggers on the first sample.
        if (c != 'x' && m_current[LOGIC_INPUTS - 1 - k] != uint8_t(c - '0')) return false;
      }
      return true;
  }
}

// Pages of 256 records: a long capture never moves what is stored. When
// memory runs out the capture stops with one message; what was stored stays.
bool LogicAnalyzer::store(double t, const uint8_t* levels) {
  if (m_no_memory) return false;
  if (m_count == int(m_pages.size()) * LOGIC_PAGE_SAMPLES) {
    LogicRecord* page = new (std::nothrow) LogicRecord[LOGIC_PAGE_SAMPLES];
    bool ok = page != nullptr;
    if (ok) {
      try {
        // Growing the page list can fail as well; the new page is then freed here, since nothing
        // else owns it.
        m_pages.push_back(page);
      } catch (const std::bad_alloc&) {
        delete[] page;
        ok = false;
      }
    }
    if (!ok) {
      m_no_memory = 1;
      app_message(MSGT_PROGRAM, MSG_LOGIC_NO_MEMORY, MSGS_ERROR);
      return false;
    }
  }
  // Record 300 lies in page 1 at slot 44. The clock level is not part of a record.
  LogicRecord& r = m_pages[m_count / LOGIC_PAGE_SAMPLES][m_count % LOGIC_PAGE_SAMPLES];
  r.time = t;
  std::memcpy(r.levels, levels, LOGIC_INPUTS);
  ++m_count;
  return true;
}

void LogicAnalyzer::logic_sample(double t, const uint8_t levels[LOGIC_INPUTS], int clock) {
  int value = 0;
  bool changed = false;
  for (int i = 0; i < LOGIC_INPUTS; ++i) {
    // Compared before process overwrites m_current, otherwise no change would be seen.
    changed |= levels[i] != m_current[i];
    if (levels[i] == 1) value |= 1 << i;
  }
  if (value != m_value) changed = true;
  m_value = value;
  process(t, levels, clock);
  if (changed && m_changed) m_changed();
}

void LogicAnalyzer::process(double t, const uint8_t* levels, int clock) {
  const double spd = seconds_per_division();
  // The second pass is needed when the screen was full: the first pass clears it, the second draws
  // the sample on the new one.
  for (int pass = 0; pass < 2; ++pass) {
    if (m_trace_x < LOGIC_SCREEN_PIXELS) {
      // Time running backwards means a new run, so the trigger must be found again. A replay goes
      // back on purpose and is exempt.
      if (t < m_last_time && !m_replaying) {
        clear_screen();
        m_triggered = 0;
        clear_times();
      }
      std::memcpy(m_previous, m_current, sizeof m_current);
      std::memcpy(m_current, levels, LOGIC_INPUTS);
      m_current[LOGIC_INPUTS] = uint8_t(clock);
      if (!m_triggered) {
        if (!trigger_test()) return;
        clear_screen();
        clear_times();
        m_count = 0;
        m_triggered = 1;
        m_trigger_time = m_screen_start = t;
      }
      if (!m_replaying) {
        // The levels before the first sample are kept as record 0, so a replay knows where the
        // first edge comes from.
        if (m_count == 0) store(0.0, m_previous);
        store(t, levels);
      }
      m_last_time = t;
      const int room = LOGIC_SCREEN_PIXELS - m_trace_x;
      // Sixteen pixels per division, less those already drawn, rounded. At 1 ms per division, 2.5
      // ms after the screen start with 16 pixels drawn, w is 24.
      int w = int((t - m_screen_start) / spd * 16 - m_trace_x + 0.5);
      if (w > room) w = room;
      if (w < 0) w = 0;
      for (int j = 0; j < LOGIC_INPUTS; ++j) {
        const int colour = m_colour ? m_colour(j) : 0;
        if (colour < 0 || !m_out) continue;
        // Each input has its own band of 15 pixels: input 2 uses y 63 for low and 72 for high.
        const int low = 33 + 15 * j, high = 42 + 15 * j;
        // The edge stands at the left end of the new stretch, which is drawn at the new level.
        if (m_previous[j] != 2 && m_previous[j] != m_current[j])
          m_out(j, m_trace_x + 12, low, m_trace_x + 12, high, colour);
        if (m_current[j] != 2) {
          const int y = m_current[j] ? high : low;
          m_out(j, m_trace_x + 12, y, m_trace_x + 12 + w, y, colour);
        }
      }
      m_trace_x += w;
      return;
    }
    if (m_replaying) return;
    // A full screen: the next one starts at the whole screens after the trigger.
    clear_screen();
    m_count = 0;
    const double screen = 16 * spd;
    // With the trigger at 1 ms and a 16 ms screen, a sample at 40 ms starts the screen at 33 ms.
    m_screen_start = m_trigger_time + std::floor((t - m_trigger_time) / screen) * screen;
  }
}

void LogicAnalyzer::logic_replay() {
  clear_screen();
  if (!m_triggered || m_count < 2) return;
  // process moves these levels to m_previous before it draws record 1.
  std::memcpy(m_current, sample(0).levels, LOGIC_INPUTS);
  m_replaying = 1;
  for (int i = 1; i < m_count; ++i) {
    const LogicRecord r = sample(i);
    process(r.time, r.levels, 0);
  }
  m_replaying = 0;
}

std::string LogicAnalyzer::logic_format_record() const {
  char line[80];
  std::snprintf(line, sizeof line, "Vl 0 %d %d %d P=\"%s\"\r\n", settings.trigger_edge,
                settings.trigger_mode, settings.time_base, settings.pattern);
  return line;
}

int LogicAnalyzer::logic_parse_record(const char* text, int old, LogicSettings* out,
                                      std::string* why) {
  int ignored, edge, mode, used = 0;
  // %n stores the characters read but does not count in the result, hence 3.
  if (std::sscanf(text, "%d %d %d%n", &ignored, &edge, &mode, &used) != 3) {
    *why = "the logic analyzer record holds fewer than three numbers";
    return 0;
  }
  const char* p = text + used;
  while (*p == ' ' || *p == '\t') ++p;
  // A record without a time base keeps the caller's present one.
  int time_base = out->time_base;
  if (!old && std::strncmp(p, "P=", 2) != 0 && *p && *p != '\r' && *p != '\n') {
    int n = 0;
    if (std::sscanf(p, "%d%n", &time_base, &n) != 1) {
      *why = "the logic analyzer's time base is not a number";
      return 0;
    }
    p += n;
    while (*p == ' ' || *p == '\t') ++p;
  }
  char pattern[LOGIC_INPUTS + 1] = "xxxxxxxx";
  // The older form may give the quoted pattern without P=; with no pattern at all, eight x
  // characters stand.
  if (std::strncmp(p, "P=", 2) == 0 || (old && *p == '"')) {
    if (*p == 'P') p += 2;
    const bool quoted = *p == '"';
    if (quoted) ++p;
    size_t n = 0;
    while (p[n] && p[n] != '"' && p[n] != '\r' && p[n] != '\n' && (quoted || p[n] != ' ')) ++n;
    if (n != LOGIC_INPUTS) {
      *why = "the logic analyzer's pattern is not eight characters";
      return 0;
    }
    std::memcpy(pattern, p, n);
    if (!logic_pattern_valid(pattern)) {
      *why = "the logic analyzer's pattern holds characters other than 0, 1 and x";
      return 0;
    }
  }
  // Written after the last check, so a bad record leaves *out unchanged.
  out->trigger_edge = edge;
  out->trigger_mode = mode;
  out->time_base = time_base;
  std::memcpy(out->pattern, pattern, sizeof pattern);
  return 1;
}
