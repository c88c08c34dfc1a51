/* The virtual indicators the stand-in HID libraries present: read from the
 * description file the virtual indicator's pipe server writes
 * (sim/virtual/PipeDescription.h), named by the environment. Without it, or
 * with a file that cannot be read, there are none. */
#ifndef FROSTMARK_TESTS_WINDOWS_STANDIN_DEVICES_H
#define FROSTMARK_TESTS_WINDOWS_STANDIN_DEVICES_H

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

enum { kStandInMaxDevices = 16, kStandInMaxText = 128 };

struct StandInDevice {
  WCHAR path[MAX_PATH];
  USHORT vendor_id;
  USHORT product_id;
  BOOL has_serial;
  WCHAR serial[kStandInMaxText];
  WCHAR manufacturer[kStandInMaxText];
  WCHAR product[kStandInMaxText];
};

/* The indicators plugged in now, in enumeration order, at most
 * kStandInMaxDevices; returns how many. */
int StandInReadDevices(struct StandInDevice* devices);

/* The indicator a program's handle (a pipe client) belongs to: TRUE and
 * *device filled, or FALSE with the last error set. */
BOOL StandInDeviceOfHandle(HANDLE handle, struct StandInDevice* device);

#endif
