/* The stand-in hid.dll of the Windows tests: the HID class functions hidapi's
 * Windows backend uses, answered for the virtual indicators' pipes from the
 * description the pipe server wrote (StandInDevices.h). Installed only into a
 * test wine prefix's system32, never shipped. Built a second time as the
 * "planted" library, which calls every device PLANTED: a program that loads it
 * from its own folder shows so. */
// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include <hidsdi.h>

#include "StandInDevices.h"
#include "sim/virtual/PipeDescription.h"

/* What the preparsed data of a virtual indicator holds: the one thing asked of
 * it, its capabilities. */
struct StandInPreparsed {
  HIDP_CAPS caps;
};

/* GUID_DEVINTERFACE_HID, the HID device interface class. */
static const GUID kHidInterfaceClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

static BOOLEAN CopyText(const WCHAR* text, PVOID buffer, ULONG size) {
  const ULONG needed = ((ULONG)lstrlenW(text) + 1) * sizeof(WCHAR);
  if (buffer == NULL || size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  CopyMemory(buffer, text, needed);
  return TRUE;
}

void NTAPI HidD_GetHidGuid(LPGUID guid) { *guid = kHidInterfaceClass; }

BOOLEAN NTAPI HidD_GetAttributes(HANDLE handle, PHIDD_ATTRIBUTES attributes) {
  struct StandInDevice device;
  if (!StandInDeviceOfHandle(handle, &device)) return FALSE;
  attributes->Size = sizeof *attributes;
  attributes->VendorID = device.vendor_id;
  attributes->ProductID = device.product_id;
  attributes->VersionNumber = 0x0100;
  return TRUE;
}

BOOLEAN NTAPI HidD_GetSerialNumberString(HANDLE handle, PVOID buffer, ULONG size) {
  struct StandInDevice device;
  if (!StandInDeviceOfHandle(handle, &device)) return FALSE;
#ifdef FROSTMARK_STANDIN_PLANTED
  return CopyText(L"PLANTED", buffer, size);
#else
  if (!device.has_serial) {
    /* A device without the string: Windows fails the request. */
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return CopyText(device.serial, buffer, size);
#endif
}

BOOLEAN NTAPI HidD_GetManufacturerString(HANDLE handle, PVOID buffer, ULONG size) {
  struct StandInDevice device;
  return StandInDeviceOfHandle(handle, &device) && CopyText(device.manufacturer, buffer, size);
}

BOOLEAN NTAPI HidD_GetProductString(HANDLE handle, PVOID buffer, ULONG size) {
  struct StandInDevice device;
  return StandInDeviceOfHandle(handle, &device) && CopyText(device.product, buffer, size);
}

BOOLEAN NTAPI HidD_GetPreparsedData(HANDLE handle, PHIDP_PREPARSED_DATA* preparsed) {
  struct StandInDevice device;
  if (!StandInDeviceOfHandle(handle, &device)) return FALSE;
  struct StandInPreparsed* data = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *data);
  if (data == NULL) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  /* The indicator's one top-level collection: vendor-defined, 64-byte
   * reports both ways, report ID included. */
  data->caps.UsagePage = 0xFF00;
  data->caps.Usage = 0x01;
  data->caps.InputReportByteLength = FROSTMARK_VIRTUAL_REPORT_LENGTH;
  data->caps.OutputReportByteLength = FROSTMARK_VIRTUAL_REPORT_LENGTH;
  data->caps.NumberLinkCollectionNodes = 1;
  data->caps.NumberInputValueCaps = 1;
  data->caps.NumberOutputValueCaps = 1;
  *preparsed = (PHIDP_PREPARSED_DATA)data;
  return TRUE;
}

BOOLEAN NTAPI HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsed) {
  return HeapFree(GetProcessHeap(), 0, preparsed) != FALSE;
}

NTSTATUS NTAPI HidP_GetCaps(PHIDP_PREPARSED_DATA preparsed, PHIDP_CAPS caps) {
  if (preparsed == NULL) return HIDP_STATUS_INVALID_PREPARSED_DATA;
  *caps = ((const struct StandInPreparsed*)preparsed)->caps;
  return HIDP_STATUS_SUCCESS;
}

BOOLEAN NTAPI HidD_SetNumInputBuffers(HANDLE handle, ULONG count) {
  struct StandInDevice device;
  /* The pipe keeps what the program has not read; any count from 2 on is fine. */
  return StandInDeviceOfHandle(handle, &device) && count >= 2;
}

/* The indicator has no feature reports and no string indexes, and is read
 * through its input reports only. */
static BOOLEAN NotSupported(void) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}

BOOLEAN NTAPI HidD_SetFeature(HANDLE handle, PVOID data, ULONG length) {
  (void)handle, (void)data, (void)length;
  return NotSupported();
}

BOOLEAN NTAPI HidD_GetFeature(HANDLE handle, PVOID data, ULONG length) {
  (void)handle, (void)data, (void)length;
  return NotSupported();
}

BOOLEAN NTAPI HidD_GetInputReport(HANDLE handle, PVOID data, ULONG length) {
  (void)handle, (void)data, (void)length;
  return NotSupported();
}

BOOLEAN NTAPI HidD_GetIndexedString(HANDLE handle, ULONG index, PVOID buffer, ULONG size) {
  (void)handle, (void)index, (void)buffer, (void)size;
  return NotSupported();
}
