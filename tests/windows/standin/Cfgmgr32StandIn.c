/* The stand-in cfgmgr32.dll of the Windows tests: the device interface list of
 * the HID class holds the virtual indicators' pipes (StandInDevices.h); they
 * have no device properties, which hidapi takes as a device it knows nothing
 * more of. Every other function is wine's own, in setupapi (cfgmgr32.def), as
 * with wine's own cfgmgr32. Installed only into a test wine prefix's
 * system32, never shipped. */
// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include "StandInDevices.h"

typedef DWORD CONFIGRET;
enum {
  kCrSuccess = 0x00,
  kCrInvalidPointer = 0x03,
  kCrBufferSmall = 0x1A,
  kCrNoSuchValue = 0x25,
};

/* GUID_DEVINTERFACE_HID, the HID device interface class. */
static const GUID kHidInterfaceClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

/* The interfaces of the class, each path ended by a null and the list by one
 * more; its length in characters. Other classes have none here. */
static ULONG InterfaceList(const GUID* interface_class, WCHAR* list, ULONG room) {
  struct StandInDevice devices[kStandInMaxDevices];
  const int count =
      IsEqualGUID(interface_class, &kHidInterfaceClass) ? StandInReadDevices(devices) : 0;
  ULONG length = 0;
  for (int i = 0; i < count; ++i) {
    const ULONG path = (ULONG)lstrlenW(devices[i].path) + 1;
    if (list != NULL && length + path < room)
      CopyMemory(list + length, devices[i].path, path * sizeof(WCHAR));
    length += path;
  }
  if (list != NULL && length < room) list[length] = L'\0';
  return length + 1;
}

CONFIGRET WINAPI CM_Get_Device_Interface_List_SizeW(PULONG length, LPGUID interface_class,
                                                    LPWSTR device_id, ULONG flags) {
  (void)device_id, (void)flags;
  if (length == NULL || interface_class == NULL) return kCrInvalidPointer;
  *length = InterfaceList(interface_class, NULL, 0);
  return kCrSuccess;
}

CONFIGRET WINAPI CM_Get_Device_Interface_ListW(LPGUID interface_class, LPWSTR device_id,
                                               PWCHAR buffer, ULONG length, ULONG flags) {
  (void)device_id, (void)flags;
  if (buffer == NULL || interface_class == NULL || length == 0) return kCrInvalidPointer;
  /* A device plugged in since the size was asked: the caller asks again. */
  return InterfaceList(interface_class, buffer, length) <= length ? kCrSuccess : kCrBufferSmall;
}

CONFIGRET WINAPI CM_Get_Device_Interface_PropertyW(LPCWSTR interface_path, const void* key,
                                                   ULONG* type, PBYTE buffer, PULONG size,
                                                   ULONG flags) {
  (void)interface_path, (void)key, (void)type, (void)buffer, (void)size, (void)flags;
  return kCrNoSuchValue;
}
