// simdrive: loads a circuit file, simulates it headless with pacing off and
// prints the operating point, meter readings, part states and the waveforms
// of chosen terminals as text.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/simdrive/sim_driver.h"

namespace {

void usage()
{
  std::fputs(
      "usage: simdrive [options] CIRCUIT\n"
      "  --time T          simulated seconds to run (default 0.1)\n"
      "  --hold T          the run is not taken as steady before T seconds\n"
      "  --probe LABEL.T   print the waveform at terminal T of the part labelled LABEL (repeatable)\n"
      "  --scope           the analysis an attached oscilloscope would cause\n"
      "  --bode F1 F2 N    the frequency sweep of an attached Bode plotter, N points from F1 to F2 Hz\n"
      "  --points N        time points per screen (default: the circuit's option)\n"
      "  --zero-start      start from zero initial conditions (default: the circuit's option)\n"
      "  --screen T        the oscilloscope's screen time (default 0.1 s)\n"
      "  --every N         print every N-th time point\n"
      "  --data DIR        the program's data folder (default: VYR_DATA or the build's data)\n",
      stderr);
}

volatile std::sig_atomic_t g_signal = 0;

// The first interrupt ends the run in order, so that the program's
// temporary folder is removed on the way out; a second one kills.
void on_signal(int sig)
{
  g_signal = sig;
  simdrive_request_stop();
}

void stop_runs_on_signals()
{
  struct sigaction sa = {};
  sa.sa_handler = on_signal;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool number(const char* text, double* out)
{
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end && end != text && !*end;
}

}  // namespace

int main(int argc, char** argv)
{
  DriveOptions o;
  std::string data = simdrive_default_data_dir(argv[0]);
  std::string file;
  int every = 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    auto next = [&](double* v) {
      if (i + 1 >= argc || !number(argv[i + 1], v)) {
        std::fprintf(stderr, "simdrive: %s needs a number\n", a);
        std::exit(2);
      }
      ++i;
    };
    double v;
    if (!std::strcmp(a, "--time")) {
      next(&o.end_time);
    } else if (!std::strcmp(a, "--hold")) {
      next(&o.hold_time);
    } else if (!std::strcmp(a, "--probe") && i + 1 < argc) {
      o.probes.push_back(argv[++i]);
    } else if (!std::strcmp(a, "--scope")) {
      o.attach |= ATTACH_SCOPE;
    } else if (!std::strcmp(a, "--bode")) {
      o.attach |= ATTACH_BODE;
      next(&o.sweep_from);
      next(&o.sweep_to);
      next(&v);
      o.sweep_points = int(v);
    } else if (!std::strcmp(a, "--points")) {
      next(&v);
      o.time_points = int(v);
    } else if (!std::strcmp(a, "--zero-start")) {
      o.analysis_type = 1;
    } else if (!std::strcmp(a, "--screen")) {
      next(&o.screen_time);
    } else if (!std::strcmp(a, "--every")) {
      next(&v);
      every = int(v);
    } else if (!std::strcmp(a, "--data") && i + 1 < argc) {
      data = argv[++i];
    } else if (a[0] == '-') {
      usage();
      return 2;
    } else {
      file = a;
    }
  }
  if (file.empty() || !(o.end_time > 0)) {
    usage();
    return 2;
  }
  stop_runs_on_signals();
  std::string why;
  if (!simdrive_init(data, &why)) {
    std::fprintf(stderr, "simdrive: %s\n", why.c_str());
    return 1;
  }
  DriveResult r = simdrive_file(file, o);
  std::fputs(simdrive_report(r, o, every).c_str(), stdout);
  if (g_signal) return 128 + g_signal;
  if (!r.loaded) return 1;
  return r.error == 0 || r.error == 4 ? 0 : 3;
}
