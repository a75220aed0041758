// The layout's last steps on the program's components: creating the
// connectors, moving every component onto its laid-out position around the
// workspace's middle, lining up parts that nearly share a column or a row,
// turning two-terminal parts toward their neighbours,
// moving apart the components that overlap, giving every connector the
// terminals that face its wires and wiring the nets (each wire routed once).
#pragma once

#include <vector>

#include "converters/spicevyr/message_log.h"
#include "converters/spicevyr/part_record.h"

namespace spice {

// records and components side by side (a null component: the record's is
// created here, at its position). Records' nets have at most two members.
void place_components(std::vector<PartRecord>& records, std::vector<void*>& components,
                      MessageLog& log);

// Creates the component of a record centred on its position; null when its
// type cannot be made.
void* create_centred(const PartRecord& record);

}  // namespace spice
