// Recording stand-ins for what the FlexRay driver calls besides the
// virtual-machine call layer: the development error tracer and the
// diagnostic event manager.
#pragma once

#include <cstdint>
#include <vector>

namespace frfake {

struct Report {
  uint32_t a, b, c, d;
  bool operator==(const Report&) const = default;
};

std::vector<Report> DetReports();  // module, instance, api, error
std::vector<Report> DemReports();  // event, status
void Clear();

}  // namespace frfake
