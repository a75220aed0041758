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

#ifdef __cplusplus
}
#endif

#endif
