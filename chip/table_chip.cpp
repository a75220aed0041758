// Table-driven chips: definitions read once by name through the host's
// resource streams and shared; one instance of clock states per device.
#include <strings.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "chip/chip_eval.h"
#include "chip/chip_models.h"
#include "chip/chp_reader.h"

namespace {

// A host resource stream as the reader's byte source.
class ResSource : public ChpSource {
 public:
  explicit ResSource(VyrStream* s) : s_(s) {}
  int32_t length() override { return VyrResFilelength(s_); }
  int32_t read(void* buffer, int32_t n) override { return VyrResRead(buffer, 1, n, s_); }
  bool seek(int32_t pos) override { return VyrResSeek(s_, pos, 0) == 0; }
  int32_t error() override { return VyrResError(s_); }

 private:
  VyrStream* s_;
};

// A list keeps each definition at its address when another is put in front. Instances and callers
// of chip_definition hold such pointers, which a vector would invalidate as it grows.
std::list<ChipDef> g_cache;  // newest first
// The extra word holds an instance's slot number + 1: it is 32 bits wide.
std::vector<std::unique_ptr<ChipInstance>> g_instances;

// Takes the first free slot, so numbers of closed devices are used again: with slots 0 and 2
// taken, the new instance goes to slot 1 and 2 is returned. A result of 0 is left to mean no
// instance.
int32_t keep_instance(const ChipDef* def) {
  size_t slot = 0;
  while (slot < g_instances.size() && g_instances[slot]) ++slot;
  if (slot == g_instances.size()) g_instances.emplace_back();
  g_instances[slot] = std::make_unique<ChipInstance>(chip_instance(def));
  return int32_t(slot + 1);
}

// Gives null for 0, for a number past the table and for a slot that has been closed.
ChipInstance* instance_of(int32_t extra) {
  if (extra <= 0 || size_t(extra) > g_instances.size()) return nullptr;
  return g_instances[size_t(extra) - 1].get();
}

}  // namespace

const ChipDef* chip_definition(const char* name) {
  if (!name || !name[0]) return nullptr;
  // Letter case is ignored, so names differing only in case share the definition read first.
  for (const ChipDef& d : g_cache)
    if (strcasecmp(d.name.c_str(), name) == 0) return &d;
  if (std::string(name).size() > CHP_NAME_SIZE) return nullptr;
  VyrStream* s = VyrOpenInRes((std::string(name) + ".chp").c_str());
  if (!s) return nullptr;
  ChipDef def;
  int ok = 0;
  // Running out of memory is caught here so that the stream is still closed below.
  try {
    ResSource source(s);
    ChpInput in(source);
    ok = chp_read(in, name, &def);
    if (ok) g_cache.push_front(std::move(def));
  } catch (const std::bad_alloc&) {
    ok = 0;
  }
  VyrCloseInRes(s);
  return ok ? &g_cache.front() : nullptr;
}

// Every pointer from chip_definition or instance_of is invalid after this. Instances go first, as
// they point into the cache.
void chip_forget_all() {
  g_instances.clear();
  g_cache.clear();
}

// n indexes the fallback texts when the host has no message, so it must be 0 to 2.
void chip_error(ExtComp* comp, int n) {
  static const char* const fallback[] = {"", "Chip: no valid chip definition file",
                                         "Chip: no truth-table row matches the inputs"};
  const char* text = VyrGetMessage(comp, 0, n);
  if (!text || !text[0]) text = fallback[n];
  VyrSelect(comp);
  VyrError(text);
}

extern "C" VYR_EXPORT void Chip_Open(ExtComp* comp) {
  const ChipDef* def = chip_definition(VyrGetCompData(comp));
  int32_t extra = 0;
  if (def) {
    try {
      extra = keep_instance(def);
    } catch (const std::bad_alloc&) {
      extra = 0;
    }
  }
  // Both a missing definition and a failed allocation end here, before the digital open and before
  // the extra word is set.
  if (!extra) {
    chip_error(comp, 1);
    return;
  }
  VyrDigOpen(comp, def->inputs, def->outputs, def->flags);
  VyrSetCompExtra(extra);
}

extern "C" VYR_EXPORT void Chip_GetLinear(ExtComp* comp, double, double, double) {
  ChipInstance* inst = instance_of(VyrGetCompExtra());
  if (!inst) return;
  // in starts with all bits 0 and set() leaves the value bit alone for a negative level, so an
  // unknown input is matched against the rows as 0.
  ChipPins in, out;
  for (int i = inst->def->inputs - 1; i >= 0; --i) in.set(i, VyrDigGetInput(comp, i));
  // Without a matching row no output is set in this call.
  if (!chip_evaluate(*inst, in, &out)) {
    chip_error(comp, 2);
    return;
  }
  for (int k = inst->def->outputs - 1; k >= 0; --k) VyrDigSetOutput(comp, k, out.get(k));
}

extern "C" VYR_EXPORT void Chip_Close(ExtComp*) {
  const int32_t extra = VyrGetCompExtra();
  // The slot is emptied but not erased, since erasing would shift the numbers other devices hold.
  // Clearing the extra word keeps this device from finding a later owner of the slot.
  if (instance_of(extra)) g_instances[size_t(extra) - 1].reset();
  VyrSetCompExtra(0);
}
