// The device networks of the multi-device parts (diodes, transistors, FETs,
// the transformer and the op-amp) and the helpers the device builder and the
// networks share. Internal to the device builder.
#pragma once
#include "engine/devices/device.h"

constexpr int BUILD_MAX_TERMINALS = 8;

// One component being built: its model values, its node array (the node of
// each terminal in terminal order, -1 for none or ground) and its subcircuit
// context.
struct PartBuild {
  Component* component;
  int kind;
  PartRef part;
  int nodes[BUILD_MAX_TERMINALS];
  int count;  // terminals the component has
  double value;  // main value: parameter 0 as SI value
  void* context;  // the top-level subcircuit instance, or null
  int index;  // the subcircuit path, -1 in the main circuit

  double p(int i) const { return part.raw_value(i); }  // stored parameter i
  double si(int i) const { return part.value(i); }  // SI parameter i
};

// Puts the device on the circuit's list (null is ignored).
void add_device(CDevice* device);
// A resistance r in series at terminal i: the terminal moves to a new
// internal node joined to its old node by r (nothing for r = 0).
void insert_series(PartBuild& b, int i, double r);
// x / y, or 0 when y is 0.
double ratio(double x, double y);

void build_diode(PartBuild& b);
void build_zener(PartBuild& b);
void build_led(PartBuild& b);
void build_bipolar(PartBuild& b, int reverse);
void build_jfet(PartBuild& b);
void build_mosfet(PartBuild& b);
void build_transformer(PartBuild& b);
void build_opamp(PartBuild& b);
