// The device template file: records of a kind and a type, each with the
// element lines and the model text that parts of that kind and
// type are written with.
//
//   !kind(type)        kind -1 (or not a number) any kind, type "*" any type
//   element lines      up to an empty line or the next "!"
//   model lines        up to the next empty line or "!"
//
// Lines before a record's "!" are comments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vyrspice {

struct DeviceTemplate {
  int kind = -1;
  std::string type = "*";
  std::string spec;
  std::string model;
  bool good = true;  // false: the head had no closing ")" or a type too long

  bool matches(int part_kind, std::string_view part_type) const;
};

std::vector<DeviceTemplate> read_templates(std::string_view text);

}  // namespace vyrspice
