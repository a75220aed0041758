/* The interface between the program and its extension libraries: the
 * records a library receives and registers, and the program's functions
 * that libraries call. Libraries include this header alone.
 *
 * A library exports (C linkage, default visibility):
 *   void DLLInit(ExtInitBlock* block);   required; registers its records
 *   void DLLExit(void);                  optional; called once at stop
 *
 * The records were laid out for 32-bit words; here every field that holds
 * an address is pointer-sized and arrays of records are stepped by sizeof.
 * Field order and meaning are unchanged.
 *
 * glibc does not raise signals on floating-point errors by default: a
 * library that installs a floating-point signal hook never sees it called,
 * and the program's maths wrappers return the results it expects instead. */
#ifndef VYR_EXT_VYREXT_H
#define VYR_EXT_VYREXT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VYR_EXPORT __attribute__((visibility("default")))

/* A component of an extension type (owned by the program). */
typedef struct ExtComp ExtComp;

/* A message table: entry n is the text of message n (NULL when absent). */
typedef char** VyrMsgTable;

/* The callbacks of a definition record; absent ones are NULL. */
typedef void (*ExtOpenFn)(ExtComp* comp);
typedef void (*ExtGetLinearFn)(ExtComp* comp, double h, double t, double scale);
typedef void (*ExtAcceptFn)(ExtComp* comp, double t, double h);
typedef int32_t (*ExtCheckPowerFn)(ExtComp* comp);
typedef void (*ExtGetNonLinearFn)(ExtComp* comp, double* change, double h, double t,
                                  int32_t iteration);
typedef void (*ExtGetACFn)(ExtComp* comp, int32_t mode, double frequency);
typedef void (*ExtNextBreakFn)(ExtComp* comp, double* out, double t);
typedef void (*ExtNextFreqFn)(ExtComp* comp, double* out, double f);
typedef void (*ExtCompFn)(ExtComp* comp);
typedef void (*ExtUnusedFn)(void);

/* A definition record: a name and 27 callback slots, owned by the library
 * for as long as it is loaded. */
typedef struct ExtCompDef {
  const char* name; /* word 0 */
  ExtOpenFn open; /* 1: the device is built */
  ExtGetLinearFn get_linear; /* 2: every linear load (h = -1 at the DC point) */
  ExtAcceptFn accept; /* 3: a time point was accepted */
  ExtCheckPowerFn check_power; /* 4: nonzero when the discrete state held */
  ExtGetNonLinearFn get_nonlinear; /* 5: every Newton iteration */
  ExtGetACFn get_ac; /* 6: every AC load */
  ExtNextBreakFn next_break; /* 7: next breakpoint after t (0 = none) */
  ExtNextFreqFn next_freq; /* 8: next AC frequency above f (0 = none) */
  ExtCompFn close; /* 9: the device is destroyed */
  ExtCompFn create; /* 10: a component was made or copied */
  ExtCompFn destroy; /* 11: a component is about to go */
  ExtCompFn reset; /* 12: the simulation is reset */
  ExtCompFn zoom; /* 13: the component's open action */
  ExtUnusedFn unused[14]; /* 14-27: not used by the program; zero */
} ExtCompDef;

/* The argument of loadVYRExtensions: count records, sizeof apart. */
typedef struct ExtDefTable {
  ExtCompDef* defs;
  uint32_t count;
} ExtDefTable;

typedef int32_t (*ExtMenuEntryFn)(void);
typedef void (*ExtRegisterFn)(ExtDefTable* table);

/* Passed to DLLInit. */
typedef struct ExtInitBlock {
  ExtMenuEntryFn entry; /* out: the library's menu command, or NULL */
  ExtRegisterFn reg; /* in: loadVYRExtensions */
  VyrMsgTable* messages; /* in: holds the extension's message table (NULL
                              when it has none); read it during DLLInit */
} ExtInitBlock;

typedef void (*ExtInitFn)(ExtInitBlock* block);
typedef void (*ExtExitFn)(void);

/* Registers the records of a table (call from inside DLLInit). */
VYR_EXPORT void loadVYRExtensions(ExtDefTable* table);
/* Loads the extension of a base name (a path without extension): its
 * archives, message file, library and configuration file. 0 when the name
 * is too long, else 1 (also when parts of it are missing). */
VYR_EXPORT int32_t VyrLoadExtension(const char* base);

/* ---- Component types and bins ---------------------------------------------
 * The seven texts: display name, type name, symbol file, reserved (empty),
 * definition record name ("" = the type name), default component data,
 * class letters. */
VYR_EXPORT int32_t VyrDefineComp(const char* display, const char* type, const char* symbol,
                                 const char* reserved, const char* definition, const char* data,
                                 const char* letters);
VYR_EXPORT int32_t VyrDefineInst(const char* display, const char* type, const char* symbol,
                                 const char* reserved, const char* definition, const char* data,
                                 const char* letters);
VYR_EXPORT int32_t VyrDefineChip(const char* display, const char* type, const char* symbol,
                                 const char* reserved, const char* definition, const char* data,
                                 const char* letters);
VYR_EXPORT void* VyrSetPartsBin(const char* title);
VYR_EXPORT void* VyrSetChipsBin(const char* title);
VYR_EXPORT char** VyrGetChipsTable(const char* title);

/* ---- Devices: set-up (inside Open) and stamps (inside loads) --------------
 * Node arguments are local numbers: below the terminal count a terminal,
 * from there the device's internal nodes, negative ground. During Open the
 * Add functions make sub-devices and return them; during a load they stamp
 * and return NULL. Outside callbacks they do nothing. */
typedef void VyrDevice;
VYR_EXPORT void VyrAddToMatrix(int32_t r, int32_t c, double re, double im);
VYR_EXPORT VyrDevice* VyrAddVoltage(int32_t np, int32_t nm, int32_t index, double value,
                                    double phase);
VYR_EXPORT VyrDevice* VyrAddCurrent(int32_t from, int32_t to, double amps, double phase);
VYR_EXPORT VyrDevice* VyrAddResistor(int32_t n1, int32_t n2, double ohms);
VYR_EXPORT VyrDevice* VyrAddCapacitor(int32_t n1, int32_t n2, double farads);
VYR_EXPORT VyrDevice* VyrAddInductor(int32_t n1, int32_t n2, double henries);
VYR_EXPORT VyrDevice* VyrAddVcIs(int32_t n0, int32_t n1, int32_t n2, int32_t n3, double gm);
VYR_EXPORT VyrDevice* VyrAddVcVs(int32_t n0, int32_t n1, int32_t n2, int32_t n3, double gain);
VYR_EXPORT void VyrAddVcSw(int32_t n0, int32_t n1, int32_t n2, int32_t n3, double on, double off);
VYR_EXPORT void VyrAddBjt(int32_t n0, int32_t n1, int32_t n2, double is, double bf, double br,
                          int32_t type);
VYR_EXPORT void VyrAddOpAmp741(int32_t np, int32_t nm, int32_t out);
VYR_EXPORT void VyrAddDiode(int32_t n1, int32_t n2, double d1, double d2, double d3, double d4,
                            double d5, double d6, double d7);
/* 0 taken, -1 not (also for a device that is not one of the run's). */
VYR_EXPORT int32_t VyrChangeDeviceValue(VyrDevice* device, double value);
VYR_EXPORT int32_t VyrNumVoltageSources(int32_t n);
VYR_EXPORT int32_t VyrNumInternalNodes(int32_t n);
VYR_EXPORT void VyrGetVoltage(double* out, int32_t n1, int32_t n2);
VYR_EXPORT void VyrGetCurrent(double* out, int32_t index);
VYR_EXPORT ExtComp* VyrGetComp(void);
VYR_EXPORT void VyrSetDelay(double t);
VYR_EXPORT void VyrDelaySS(double t);
VYR_EXPORT void VyrSetMaxStep(double h);
VYR_EXPORT void VyrSetBP(double t);
VYR_EXPORT int32_t VyrGetCompState(void);
VYR_EXPORT void VyrSetCompState(int32_t v);
VYR_EXPORT int32_t VyrGetCompExtra(void);
VYR_EXPORT void VyrSetCompExtra(int32_t v);
VYR_EXPORT int32_t VyrGetCompMask(void);
VYR_EXPORT void VyrSetCompMask(int32_t v);
/* Entry i of the terminal table moves to map[i]; the count, or 0 when no
 * device is current or map is not a permutation. */
VYR_EXPORT int32_t VyrMapTerminals(const int32_t* map);

/* ---- Digital pins ----------------------------------------------------------
 * Inputs are terminals 0 .. inputs-1, outputs follow. Levels: 1 high, 0
 * low, negative undefined. */
typedef struct dinfo dinfo;
VYR_EXPORT int32_t VyrDigSetOpt(int32_t word);
VYR_EXPORT int32_t VyrDigGetOpt(void);
VYR_EXPORT dinfo* VyrDigSetFamily(ExtComp* comp, int32_t family);
VYR_EXPORT int32_t VyrDigGetFamily(ExtComp* comp);
VYR_EXPORT dinfo* VyrDigSetPropDelay(ExtComp* comp, int32_t delay);
VYR_EXPORT int32_t VyrDigGetPropDelay(ExtComp* comp);
VYR_EXPORT void VyrDigOpen(ExtComp* comp, int32_t inputs, int32_t outputs, int32_t flags);
VYR_EXPORT int32_t VyrDigGetInput(ExtComp* comp, int32_t input);
VYR_EXPORT void VyrDigSetOutput(ExtComp* comp, int32_t output, int32_t level);
VYR_EXPORT void VyrDigBP(ExtComp* comp, double* out, double t);
/* Shows the text and stops the simulation while one runs. */
VYR_EXPORT void VyrError(const char* text);

/* ---- Circuit, elements, wiring -------------------------------------------
 * Elements (components, instruments, subcircuit instances and contacts)
 * are opaque handles; a handle that names no live element is answered as
 * "no element" (0, NULL or ""). Returned texts stay the program's and are
 * valid until the next call that returns one. */
VYR_EXPORT void* VyrFirstComp(void* workspace);
VYR_EXPORT void* VyrNextComp(void* element);
VYR_EXPORT void* VyrCompFind(void* workspace, const char* text);
VYR_EXPORT void* VyrFirstSelected(void);
VYR_EXPORT int32_t VyrGetCompX(void* element);
VYR_EXPORT int32_t VyrGetCompY(void* element);
VYR_EXPORT int32_t VyrGetCompWidth(void* element);
VYR_EXPORT int32_t VyrGetCompHeight(void* element);
VYR_EXPORT int32_t VyrGetCompDir(void* element);
VYR_EXPORT int32_t VyrSelect(void* element);
VYR_EXPORT int32_t VyrUnSelect(void* element);
VYR_EXPORT int32_t VyrGetNumTabs(void* element);
VYR_EXPORT void* VyrGetAttachedComp(void* element, int32_t terminal);
VYR_EXPORT int32_t VyrGetAttachedTab(void* element, int32_t terminal);
VYR_EXPORT int32_t VyrGetWireColor(void* element, int32_t terminal);
VYR_EXPORT const char* VyrGetCompName(void* element);
VYR_EXPORT const char* VyrGetCompType(void* element);
VYR_EXPORT int32_t VyrGetCompNum(void* element);
VYR_EXPORT const char* VyrGetCompLabel(void* element);
VYR_EXPORT int32_t VyrSetCompLabel(void* element, const char* text);
VYR_EXPORT const char* VyrGetCompData(void* element);
VYR_EXPORT int32_t VyrSetCompData(void* element, const char* text);
VYR_EXPORT int32_t VyrGetCompInfo(void* element);
VYR_EXPORT void VyrSetCompInfo(void* element, int32_t info);
/* table 0: the component's extension's messages; 1 the toolkit's; other
 * the program's. */
VYR_EXPORT const char* VyrGetMessage(void* element, int32_t table, int32_t n);
VYR_EXPORT int32_t VyrGetCompValue(void* element, double* out);
VYR_EXPORT int32_t VyrSetCompValue(void* element, double v);
VYR_EXPORT void VyrGetCompModel(void* element, char* out); /* 277 bytes */
VYR_EXPORT void VyrSetCompModel(void* element, const char* name);
VYR_EXPORT void VyrGetModelParam(void* element, int32_t i, double* out);
VYR_EXPORT void VyrSetModelParam(void* element, int32_t i, double v);
VYR_EXPORT const char* VyrGetCompFault(void* element);
VYR_EXPORT void VyrSetCompFault(void* element, const char* text);

/* ---- Editing the circuit --------------------------------------------------
 * A workspace name "" is the main circuit, another the definition of that
 * subcircuit. Type names: "Oscilloscope", "Bode", a built-in kind's name or
 * "SIOPART" and its number 0..38, or an extension type. */
VYR_EXPORT int32_t VyrCircuitOpen(const char* path);
VYR_EXPORT int32_t VyrClearWS(const char* title);
VYR_EXPORT int32_t VyrCircuitFile(char* out);
VYR_EXPORT const char* VyrGetParentWSName(void* element);
VYR_EXPORT void* VyrFirstInLib(const char* title);
VYR_EXPORT int32_t VyrCompInLib(void* element);
VYR_EXPORT void* VyrCreateComp(const char* workspace, const char* type, int32_t x, int32_t y,
                               int32_t orientation);
VYR_EXPORT void VyrDeleteComp(void* element);
VYR_EXPORT void VyrMoveComp(void* element, int32_t x, int32_t y);
VYR_EXPORT int32_t VyrSetCompDir(void* element, int32_t orientation);
VYR_EXPORT int32_t VyrAttach(void* a, int32_t ta, void* b, int32_t tb, int32_t colour);
VYR_EXPORT int32_t VyrDetach(void* element, int32_t terminal);
/* terminals: entries {element index, terminal, result} ending with index -1. */
typedef struct VyrMacroTerminal {
  int32_t element, terminal, result;
} VyrMacroTerminal;
VYR_EXPORT void* VyrDefineMacro(const char* workspace, const char* name, void** elements,
                                VyrMacroTerminal* terminals);

/* ---- Simulation ------------------------------------------------------------ */
VYR_EXPORT void VyrGo(void);
VYR_EXPORT void VyrRestartSimulation(void);
VYR_EXPORT void VyrStopSimulation(void);
VYR_EXPORT int32_t VyrGetAnalysisType(void);
VYR_EXPORT double Vyr_Get_Global_Vars(int32_t index);
VYR_EXPORT void Vyr_Set_Global_Vars(int32_t index, double v);
/* Does nothing: libraries may route their floating-point signal here. */
VYR_EXPORT void VyrErrorHandler(int32_t a, int32_t b);

/* ---- Resource streams: an entry of a loaded archive, else the file ------- */
typedef struct VyrStream VyrStream;
VYR_EXPORT VyrStream* VyrOpenInRes(const char* name);
VYR_EXPORT void VyrCloseInRes(VyrStream* stream);
VYR_EXPORT int32_t VyrResFilelength(VyrStream* stream);
VYR_EXPORT int32_t VyrResGetc(VyrStream* stream);
VYR_EXPORT int32_t VyrResRead(void* buffer, int32_t size, int32_t count, VyrStream* stream);
VYR_EXPORT char* VyrResGetS(char* buffer, int32_t size, VyrStream* stream);
VYR_EXPORT int32_t VyrResSeek(VyrStream* stream, int32_t offset, int32_t whence);
VYR_EXPORT int32_t VyrResError(VyrStream* stream);

/* ---- Dialogs ---------------------------------------------------------------
 * The list: items shown through item_text (the item itself when NULL).
 * select is called with the index of the item the user highlights, and
 * with -1 before the dialog shows and after it closes; every item can be
 * chosen, and select's result is not used. With a second button text two
 * buttons (the second cancels), else one. The chosen index, -1 when
 * cancelled. */
typedef const char* (*VyrItemTextFn)(void* item);
typedef int32_t (*VyrListSelectFn)(int32_t index);
VYR_EXPORT int32_t VyrListBoxSelectExt(const char* title, const char* prompt, const char* first,
                                       const char* second, void** items, int32_t initial,
                                       VyrItemTextFn item_text, int32_t max_width, int32_t rows,
                                       VyrListSelectFn select);
VYR_EXPORT int32_t VyrListBoxSelect(const char* title, const char* button, void** items,
                                    int32_t initial, VyrItemTextFn item_text);
/* *value in min..max; unchanged when cancelled. */
VYR_EXPORT void NumInputsDlg(int32_t* value, int32_t min, int32_t max);
/* out (260 bytes) receives the chosen path, "" when cancelled. Filters are
 * "label|patterns|..." or the NUL-separated form. */
VYR_EXPORT void VyrFileLoad(char* out, const char* title, const char* unused1, const char* path,
                            const char* unused2, const char* filter, const char* ext);
VYR_EXPORT void VyrFileSave(char* out, const char* title, const char* unused1, const char* path,
                            const char* unused2, const char* name, const char* filter,
                            const char* ext);
/* The chosen type index (1 the first), negative when cancelled. */
VYR_EXPORT int32_t VyrFileSaveI(char* out, const char* title, const char* unused1, const char* path,
                                const char* unused2, const char* name, const char* filter,
                                int32_t type_index);

#ifdef __cplusplus
}
#endif

#endif
