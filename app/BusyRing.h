// The main window's picture as one model that every toolkit's painter draws:
// the see-through cream ground, the white disc and the busy ring's segments,
// their colours and their stepping (the circular progress component's look).
#pragma once

#include <cstdint>

namespace fm {

struct RingColour {
  std::uint8_t red, green, blue;
};

// A rectangle in window pixels: left, top, width, height.
struct RingBox {
  int left, top, width, height;
};

class BusyRing {
 public:
  static constexpr int kWindowSize = 76;     // the window's client area, square
  static constexpr int kSegments = 12;       // around the ring
  static constexpr int kStepInterval = 100;  // ms between steps, while the window is shown
  // clCream: the window's colour, see-through.
  static constexpr RingColour kCream{255, 251, 240};
  static constexpr RingColour kDiscColour{255, 255, 255};
  // Image1's opaque white disc, about 62 pixels across: the window's shape.
  static constexpr RingBox kDisc{7, 7, 62, 62};
  // The ring's middle, and each segment as drawn upright above it (before it
  // is turned into place): a rounded bar of kSegmentBox relative to the middle.
  static constexpr int kCentreX = 38, kCentreY = 38;
  static constexpr RingBox kSegmentBox{-3, -27, 6, 12};
  static constexpr double kSegmentCornerRadius = 2.5;

  // The segment that runs round, and the one behind it.
  static constexpr RingColour kActiveSegment{159, 159, 255};
  static constexpr RingColour kTransitionSegment{0, 0, 160};
  static constexpr RingColour kInactiveSegment{192, 192, 192};  // clSilver
  // The progress colour (128, 0, 64) is that of a determinate ring, which this
  // window never shows.

  int Step() const { return step_; }
  // One step on: the active segment moves to the next place.
  void Advance() { step_ = (step_ + 1) % kSegments; }
  // Segment i's colour at the current step.
  RingColour SegmentColour(int segment) const;
  // Segment i's turn, clockwise from straight up, in degrees.
  static double SegmentAngle(int segment) { return 360.0 * segment / kSegments; }

 private:
  int step_ = 0;
};

}  // namespace fm
