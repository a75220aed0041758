// The word generator without its face: sixteen eight-bit words, the
// step/burst/cycle sequence with its trigger and its data-ready clock, the
// Q/P/VW records and the pattern files. It is the run's word-generator
// sink (engine/analysis/result_sinks.h): the device asks it for the output
// bits at every load and for the next time the outputs change.
#pragma once
#include <string>

#include "engine/analysis/result_sinks.h"

constexpr int WGEN_WORDS = 16;
constexpr int WGEN_BITS = 8;

enum WgenMode : int { WGEN_STEP = 1, WGEN_BURST = 2, WGEN_CYCLE = 3 };

struct WordGenSettings {
  int frequency = 10;  // mantissa in tenths, 1..9990
  int frequency_unit = 1;  // 0 Hz, 1 kHz, 2 MHz
  int mode = WGEN_CYCLE;
  int trigger_edge = 1;  // 1 rising, 2 falling
  int trigger_source = 1;  // 1 internal, 2 external
  // Eight characters '0'/'1' each, bit 7 first (the face's word lines).
  char words[WGEN_WORDS][10] = {};
  WordGenSettings();
};

// 1 when text is exactly eight characters '0' and '1'.
int wgen_word_valid(const char* text);

class WordGenerator : public WordGenSink {
 public:
  WordGenSettings settings;
  int selected_word = 1;  // the word button turned on, 1..16
  int current_word = -1;  // the row being output (-1 before the first)
  int value = 0;  // the output byte shown in hexadecimal

  // Told when the outputs or the marked row change (the face redraws).
  void set_changed_output(void (*changed)()) { m_changed = changed; }

  // The sink's answers: the frequency in Hz, the output bits after an
  // update at t (bit 8 the clock), the next break and the run's start.
  double wordgen_frequency() override { return wgen_frequency(); }
  int wordgen_advance(double t, int trigger) override;
  double wordgen_next_break(double t) override;
  void wordgen_reset() override { wgen_reset(); }

  double wgen_frequency() const;
  void wgen_reset();
  void wgen_update(double t, int level);
  double wgen_next_break() const { return m_next_break; }
  // out[0..7] the data bits (bit 0 first), out[8] the clock.
  void wgen_outputs(char out[9]) const;
  // Asked at the run's start whether the clock output carries a wire
  // (null: it does).
  void set_clock_probe(int (*connected)()) { m_clock_probe = connected; }

  // The face's commands: a mode button (the sequence restarts from it), a
  // word button (0..15 becomes the current row), "clr".
  void wgen_set_mode(int mode);
  void wgen_select_word(int index);
  void wgen_clear();

  // The model parameter of the extension interface: 0 the frequency in
  // Hz, 1..16 a word as a binary number. 1 when *value was set; -1 when
  // the word is not binary (the caller says so); 0 for other indexes.
  int wgen_get_param(int index, double* value) const;

  // The 16 Q lines and the VW record, each ending in CR LF.
  std::string wgen_format_words() const;
  std::string wgen_format_records() const;
  // The text after "VW" into *out; 0 when fewer than three numbers.
  static int wgen_parse_settings(const char* text, WordGenSettings* out);
  // A Q line ("%d %s": word 0..15 and eight binary digits) or a P line
  // ("%d %s": column 0..7 and sixteen binary digits, character i the bit of
  // word i) into *out; 0 with *why set when the line is bad.
  static int wgen_read_word(int letter, const char* text, WordGenSettings* out, std::string* why);

 private:
  void start_word(double t);
  int m_words_left = -1;
  int m_clock = 0, m_clock_connected = 1, m_triggered = 0, m_last_trigger = 0;
  int m_bits = 0;
  double m_next_break = 0.0, m_start = 0.0, m_half = 0.0, m_end = 0.0;
  void (*m_changed)() = nullptr;
  int (*m_clock_probe)() = nullptr;
};

// The word generator of the program (the run's sink once installed).
WordGenerator& word_generator();
// Its model parameter for the extension interface: a word that is not
// binary is told with a message and leaves the value unchanged.
void wgen_model_param(int index, double* value);

// Pattern files (".dp"): the P and Q records from the start of the file.
// Reading takes effect only when every record is good and at least one
// word was given; else 0 with *why saying what is wrong, nothing changed.
int wgen_load_pattern(const char* path, std::string* why);
// The 16 Q lines through the backup-safe path; 0 when the file could not
// be written (the file layer has shown why).
int wgen_save_pattern(const char* path);
// The last pattern file read or written ("" before any).
const std::string& wgen_pattern_name();
