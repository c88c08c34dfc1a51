// The busy ring's stepping.
#include "app/BusyRing.h"

namespace fm {

RingColour BusyRing::SegmentColour(int segment) const {
  if (segment == step_) return kActiveSegment;
  if (segment == (step_ + kSegments - 1) % kSegments) return kTransitionSegment;
  return kInactiveSegment;
}

}  // namespace fm
