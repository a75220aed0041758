/*
 * Steps through sixteen eight-bit words in simulated time, driving the data bits and a clock that
 * falls halfway through each word. wgen_reset prepares a run; wordgen_advance then feeds the time
 * and trigger level to wgen_update, whose branches move m_next_break from one point of interest to
 * the next, and start_word loads the following word at the end of a period. The face's commands
 * and the pattern functions change the same settings and current_word that the sequence reads, so
 * an edit shows up at the next word started.
 */
#include "instruments/word_generator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/files/app_message.h"
#include "app/files/circuit_records.h"
#include "engine/analysis/sim_host.h"
#include "gprim/files/filespec.h"
#include "instruments/data_file.h"
#include "instruments/record_tail.h"
#include "messages/wvyr_msg.h"

namespace {

constexpr double kUnitFactor[3] = {1.0, 1e3, 1e6};
std::string g_pattern_name;

// The next blank-separated field of p, at most max characters; "" when the
// field is longer (a damaged word is never cut to fit).
const char* take_field(const char* p, char* out, size_t max, bool* too_long) {
  while (*p == ' ' || *p == '\t') ++p;
  size_t n = 0;
  while (p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '\r' && p[n] != '\n') ++n;
  *too_long = n > max;
  // The terminator goes to out[kept], so out needs max + 1 bytes; the 20-byte field of
  // wgen_read_word covers the 16 digits of a P line.
  const size_t kept = n > max ? 0 : n;
  std::memcpy(out, p, kept);
  out[kept] = '\0';
  return p + n;
}

bool binary(const char* text, size_t length) {
  if (std::strlen(text) != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (text[i] != '0' && text[i] != '1') return false;
  return true;
}

}  // namespace

// Nine bytes take in the terminator, so each word passes wgen_word_valid from the start.
WordGenSettings::WordGenSettings() {
  for (auto& w : words) std::memcpy(w, "00000000", 9);
}

int wgen_word_valid(const char* text) { return text && binary(text, WGEN_BITS) ? 1 : 0; }

WordGenerator& word_generator() {
  static WordGenerator generator;
  return generator;
}

// The mantissa counts tenths of the unit: 10 with unit 1 is 10 * 1000 * 0.1 = 1000 Hz. A unit
// outside 0..2 counts as kHz, which keeps the table index in range.
double WordGenerator::wgen_frequency() const {
  const int unit =
      settings.frequency_unit >= 0 && settings.frequency_unit < 3 ? settings.frequency_unit : 1;
  return settings.frequency * kUnitFactor[unit] * 0.1;
}

// current_word is left alone, so a new run goes on with the word after the last one output or
// selected.
void WordGenerator::wgen_reset() {
  m_clock_connected = m_clock_probe ? m_clock_probe() : 1;
  m_clock = 0;
  // With all times at zero the first triggered update finds t >= m_end and starts a word at once.
  m_next_break = m_start = m_half = m_end = 0.0;
  m_triggered = 0;
  m_last_trigger = 0;
  // -1 means no limit: the count is lowered only while above zero and the sequence ends only at
  // exactly zero, so cycle mode never runs out.
  m_words_left = settings.mode == WGEN_STEP ? 1 : settings.mode == WGEN_BURST ? WGEN_WORDS : -1;
}

// Advances before it loads: -1 leads to word 0 and 15 wraps to word 0. After wgen_select_word(3)
// the next word output is therefore 4.
void WordGenerator::start_word(double t) {
  current_word = (current_word + 1) % WGEN_WORDS;
  const char* w = settings.words[current_word];
  m_bits = 0;
  // Text runs from bit 7 to bit 0, so bit i is character 7 - i: "00000101" sets bits 0 and 2 and
  // gives 5.
  for (int i = 0; i < WGEN_BITS; ++i)
    if (w[WGEN_BITS - 1 - i] == '1') m_bits |= 1 << i;
  value = m_bits;
  m_clock = 1;
  const double f = wgen_frequency();
  // A frequency of zero or less would give no usable period; 1 ms stands in for it.
  const double period = f > 0 ? 1.0 / f : 1e-3;
  m_start = t;
  m_half = t + period / 2;
  m_end = t + period;
  m_next_break = m_start + 1e-9;
  sim_host().show_sim_time(t);
  if (m_changed) m_changed();
}

// The time tests run from the latest point back to the earliest, so the first match is the phase t
// has reached. At 1 kHz, a word started at 0 with the clock wired has breaks at 1 ns, 0.499999 ms,
// 0.5 ms (clock falls), 0.500001 ms, 0.999999 ms and 1 ms; the last word of a step or burst adds
// one at 0.999998 ms.
void WordGenerator::wgen_update(double t, int level) {
  if (!m_triggered) {
    if (settings.trigger_source != 2) {
      m_triggered = 1;
    } else if (level != m_last_trigger) {
      m_last_trigger = level;
      m_triggered = settings.trigger_edge == 2 ? level == 0 : level == 1;
    }
    if (!m_triggered) return;
  }
  if (t < m_next_break) return;
  if (t >= m_end) {
    start_word(t);
  } else if (t >= m_end - 1e-9) {
    if (m_words_left == 0) {
      sim_host().show_sim_time(t);
      // An internally triggered run pauses here and is triggered again by its next update. With an
      // external trigger the simulation keeps running, and the cleared m_triggered holds the
      // outputs until the next matching edge.
      if (settings.trigger_source != 2) sim_host().pause_simulation(1);
      m_triggered = 0;
      m_words_left = settings.mode == WGEN_STEP ? 1 : settings.mode == WGEN_BURST ? WGEN_WORDS : -1;
    }
    m_next_break = m_end;
  } else if (t >= m_end - 2e-9) {
    m_next_break = m_end - 1e-9;
  } else if (t >= m_half + 1e-9 || (!m_clock_connected && t >= m_start + 1e-9)) {
    // Reached once a word, since the new break lies near the word's end and earlier times return
    // above. Without a wire on the clock there is no falling edge to resolve, so this follows 1 ns
    // after the start and the clock bit stays 1.
    if (m_words_left > 0) --m_words_left;
    m_next_break = m_words_left == 0 ? m_end - 2e-9 : m_end - 1e-9;
  } else if (t >= m_half) {
    m_clock = 0;
    m_next_break = m_half + 1e-9;
  } else if (t >= m_half - 1e-9) {
    m_next_break = m_half;
  } else if (t >= m_start + 1e-9) {
    m_next_break = m_half - 1e-9;
  }
}

// The clock sits above the eight data bits: word 5 with the clock high gives 5 + 256 = 261.
int WordGenerator::wordgen_advance(double t, int trigger) {
  wgen_update(t, trigger ? 1 : 0);
  return m_bits | (m_clock << 8);
}

// 0.0 says that no break lies ahead, as when the generator waits for an external edge past the end
// of its last word.
double WordGenerator::wordgen_next_break(double t) { return m_next_break > t ? m_next_break : 0.0; }

// The elements are the numbers 0 and 1, not the characters.
void WordGenerator::wgen_outputs(char out[9]) const {
  for (int i = 0; i < WGEN_BITS; ++i) out[i] = char((m_bits >> i) & 1);
  out[8] = char(m_clock);
}

void WordGenerator::wgen_set_mode(int mode) {
  if (mode < WGEN_STEP || mode > WGEN_CYCLE) return;
  settings.mode = mode;
  m_words_left = mode == WGEN_STEP ? 1 : mode == WGEN_BURST ? WGEN_WORDS : -1;
  // A step asked for while the next word is due ends the current one.
  if (mode == WGEN_STEP && m_end > 0 && m_next_break == m_end) m_next_break = m_end - 1e-9;
}

void WordGenerator::wgen_select_word(int index) {
  if (index < 0 || index >= WGEN_WORDS) return;
  selected_word = index + 1;
  current_word = index;
  if (m_changed) m_changed();
}

void WordGenerator::wgen_clear() {
  current_word = -1;
  m_bits = 0;
  value = 0;
  for (auto& w : settings.words) std::memcpy(w, "00000000", 9);
  if (m_changed) m_changed();
}

// On -1 and 0 *out is untouched. Index 1 is word 0, and "00000101" gives 5.0.
int WordGenerator::wgen_get_param(int index, double* out) const {
  if (index == 0) {
    *out = wgen_frequency();
    return 1;
  }
  if (index < 1 || index > WGEN_WORDS) return 0;
  const char* w = settings.words[index - 1];
  if (!wgen_word_valid(w)) return -1;
  *out = double(std::strtol(w, nullptr, 2));
  return 1;
}

void wgen_model_param(int index, double* value) {
  // An index outside 0..16 yields 0 and passes without a message; the number told is zero-based,
  // as in the Q lines.
  if (word_generator().wgen_get_param(index, value) >= 0) return;
  const std::string number = std::to_string(index - 1);
  app_message(MSGT_PROGRAM, MSG_WGEN_WORD_NOT_BINARY, MSGS_ERROR, number.c_str());
}

std::string WordGenerator::wgen_format_words() const {
  std::string out;
  char line[40];
  for (int i = 0; i < WGEN_WORDS; ++i) {
    std::snprintf(line, sizeof line, "Q %4d %.8s\r\n", i, settings.words[i]);
    out += line;
  }
  return out;
}

std::string WordGenerator::wgen_format_records() const {
  char line[80];
  std::snprintf(line, sizeof line, "VW %d %d %d %d %d\r\n", settings.mode, settings.trigger_edge,
                settings.trigger_source, settings.frequency, settings.frequency_unit);
  return wgen_format_words() + line;
}

int WordGenerator::wgen_parse_settings(const char* text, WordGenSettings* out) {
  int mode, edge, source, used = 0;
  // %n stores the offset behind the third number and is not counted in the result, hence the test
  // for 3.
  if (std::sscanf(text, "%d %d %d%n", &mode, &edge, &source, &used) != 3) return 0;
  char tail[82];
  int mantissa = 10, unit = 1;
  // A lone mantissa has already been stored when the unit is missing, so both go back to 1 kHz
  // together.
  if (std::sscanf(record_tail(text, used, tail), "%d %d", &mantissa, &unit) != 2)
    mantissa = 10, unit = 1;
  out->mode = mode;
  out->trigger_edge = edge;
  out->trigger_source = source;
  out->frequency = mantissa;
  out->frequency_unit = unit;
  return 1;
}

int WordGenerator::wgen_read_word(int letter, const char* text, WordGenSettings* out,
                                  std::string* why) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  char field[20];
  bool too_long = false;
  if (end == text) {
    *why = std::string("the '") + char(letter) + "' line has no number";
    return 0;
  }
  take_field(end, field, letter == 'Q' ? 8 : 16, &too_long);
  if (letter == 'Q') {
    if (n < 0 || n >= WGEN_WORDS) {
      *why = "word number " + std::to_string(n) + " is outside 0 to 15";
      return 0;
    }
    if (too_long || !binary(field, WGEN_BITS)) {
      *why = "word " + std::to_string(n) + " is not eight digits 0 and 1";
      return 0;
    }
    // The field is known to hold exactly eight digits, so nine bytes copy it with its terminator.
    std::memcpy(out->words[n], field, 9);
    return 1;
  }
  if (letter != 'P') {
    *why = std::string("'") + char(letter) + "' is not a word line";
    return 0;
  }
  if (n < 0 || n >= WGEN_BITS) {
    *why = "bit column " + std::to_string(n) + " is outside 0 to 7";
    return 0;
  }
  if (too_long || !binary(field, WGEN_WORDS)) {
    *why = "bit column " + std::to_string(n) + " is not sixteen digits 0 and 1";
    return 0;
  }
  // One character of each word changes and the other seven columns stay. For column 2, field[1]
  // goes to words[1][5], which is bit 2 of word 1.
  for (int i = 0; i < WGEN_WORDS; ++i) out->words[i][WGEN_BITS - 1 - n] = field[i];
  return 1;
}

int wgen_load_pattern(const char* path, std::string* why) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    *why = std::string("the file cannot be opened: ") + std::strerror(errno);
    return 0;
  }
  WordGenerator& g = word_generator();
  // Lines are applied to a copy of the settings, so words and columns the file doesn't give keep
  // their present values, and a later line overrides an earlier one.
  WordGenSettings next = g.settings;
  int records = 0, ok = 1;
  for (int letter = read_record_letter(f); ok && (letter == 'P' || letter == 'Q');
       letter = read_record_letter(f)) {
    std::string rest;
    ok = read_record_line(f, letter, &rest) &&
         WordGenerator::wgen_read_word(letter, rest.c_str(), &next, why);
    // wgen_read_word gives a reason for each failure, so an empty *why points to read_record_line.
    // This relies on the caller passing *why empty.
    if (!ok && why->empty()) *why = "a line is too long";
    ++records;
  }
  std::fclose(f);
  if (ok && !records) *why = "it holds no word lines", ok = 0;
  if (!ok) return 0;
  g.settings = next;
  // The next word started is then word 0 of the new pattern.
  g.current_word = -1;
  g_pattern_name = path;
  return 1;
}

int wgen_save_pattern(const char* path) {
  // Only the words are written; mode, trigger and frequency are not part of a pattern file. The
  // remembered name changes only after a successful write.
  if (!write_data_file(path, word_generator().wgen_format_words())) return 0;
  g_pattern_name = path;
  return 1;
}

const std::string& wgen_pattern_name() { return g_pattern_name; }
