/* Reading the virtual indicators' description for the stand-in libraries. */
#include "StandInDevices.h"

#include "sim/virtual/PipeDescription.h"

/* Turns a description file of tab-separated lines into device records, and matches an open pipe
   handle to one of them. StandInReadDevices reads the file afresh on each call and passes each
   line to ParseLine, which splits it and decodes ids and texts from hex. StandInDeviceOfHandle
   gets the handle's name from the system and looks it up in such a fresh read, so nothing is kept
   between calls. */
enum { kMaxDescription = 65536 };

/* "\\.\pipe": what a pipe's own name (from its handle) leaves out. */
static const int kPipeRootLength = 8;

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/* A field of four-digit hex code units into text; FALSE when malformed. */
static BOOL DecodeText(const char* field, int length, WCHAR* text) {
  /* The strict limit keeps one unit for the terminator: 127 units (508 digits) fit, 128 do not. An
     empty field gives empty text. */
  if (length % 4 != 0 || length / 4 >= kStandInMaxText) return FALSE;
  for (int i = 0; i < length / 4; ++i) {
    unsigned unit = 0;
    for (int d = 0; d < 4; ++d) {
      const int digit = HexDigit(field[4 * i + d]);
      if (digit < 0) return FALSE;
      /* "0041" goes 0, 0, 4, 65, which is 'A'. */
      unit = unit * 16 + (unsigned)digit;
    }
    text[i] = (WCHAR)unit;
  }
  text[length / 4] = L'\0';
  return TRUE;
}

static BOOL DecodeId(const char* field, int length, USHORT* id) {
  WCHAR one[2];
  /* The length test must come first: DecodeText checks only against kStandInMaxText, and one holds
     a single unit plus terminator. */
  if (length != 4 || !DecodeText(field, length, one)) return FALSE;
  *id = one[0];
  return TRUE;
}

/* One line of the description; FALSE when malformed. */
static BOOL ParseLine(const char* line, int length, struct StandInDevice* device) {
  const char* fields[FROSTMARK_VIRTUAL_FIELDS];
  int lengths[FROSTMARK_VIRTUAL_FIELDS];
  int count = 0;
  int start = 0;
  /* Runs one step past the last character so that the line's end closes the final field. */
  for (int i = 0; i <= length; ++i) {
    if (i < length && line[i] != '\t') continue;
    /* Tested before storing, so a surplus tab cannot write beyond the arrays. */
    if (count == FROSTMARK_VIRTUAL_FIELDS) return FALSE;
    fields[count] = line + start;
    lengths[count] = i - start;
    ++count;
    start = i + 1;
  }
  if (count != FROSTMARK_VIRTUAL_FIELDS) return FALSE;
  /* With an explicit length no terminator is written, hence the reserved unit. An empty or
     overlong path yields 0. */
  const int path =
      MultiByteToWideChar(CP_UTF8, 0, fields[0], lengths[0], device->path, MAX_PATH - 1);
  if (path <= 0) return FALSE;
  device->path[path] = L'\0';
  /* A lone "-" means no serial, while an empty field is a serial that is present but empty. */
  device->has_serial = !(lengths[3] == 1 && fields[3][0] == '-');
  device->serial[0] = L'\0';
  return DecodeId(fields[1], lengths[1], &device->vendor_id) &&
         DecodeId(fields[2], lengths[2], &device->product_id) &&
         (!device->has_serial || DecodeText(fields[3], lengths[3], device->serial)) &&
         DecodeText(fields[4], lengths[4], device->manufacturer) &&
         DecodeText(fields[5], lengths[5], device->product);
}

int StandInReadDevices(struct StandInDevice* devices) {
  WCHAR name[MAX_PATH];
  const DWORD name_length =
      GetEnvironmentVariableW(L"" FROSTMARK_VIRTUAL_DESCRIPTION_ENV, name, MAX_PATH);
  if (name_length == 0 || name_length >= MAX_PATH) return 0;
  /* Shared for deleting too: the server renames a new description over it. */
  const HANDLE file =
      CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  char* const text = HeapAlloc(GetProcessHeap(), 0, kMaxDescription);
  DWORD size = 0;
  const BOOL read = text != NULL && ReadFile(file, text, kMaxDescription, &size, NULL);
  CloseHandle(file);
  int count = 0;
  int start = 0;
  for (int i = 0; read && i < (int)size && count < kStandInMaxDevices; ++i) {
    if (text[i] != '\n') continue;
    /* A malformed line does not advance count, so the next line overwrites its half-filled slot. */
    if (ParseLine(text + start, i - start, &devices[count])) ++count;
    start = i + 1;
  }
  HeapFree(GetProcessHeap(), 0, text);
  return read ? count : 0;
}

BOOL StandInDeviceOfHandle(HANDLE handle, struct StandInDevice* device) {
  /* The pipe's name, "\frostmark-virtual-...": room for the name after the length. */
  union {
    FILE_NAME_INFO info;
    BYTE bytes[sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(WCHAR)];
  } name;
  if (!GetFileInformationByHandleEx(handle, FileNameInfo, &name, sizeof name)) return FALSE;
  /* FileNameLength counts bytes, and the name comes without a terminator. */
  const int length = (int)(name.info.FileNameLength / sizeof(WCHAR));
  if (length >= MAX_PATH) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  name.info.FileName[length] = L'\0';
  struct StandInDevice devices[kStandInMaxDevices];
  const int count = StandInReadDevices(devices);
  for (int i = 0; i < count; ++i) {
    /* "\\.\pipe\x" is compared as "\x", ignoring case. The length test keeps the offset inside the
       string. */
    if (lstrlenW(devices[i].path) > kPipeRootLength &&
        lstrcmpiW(devices[i].path + kPipeRootLength, name.info.FileName) == 0) {
      *device = devices[i];
      return TRUE;
    }
  }
  /* The device went away: as a handle to a HID device that was pulled out. */
  SetLastError(ERROR_DEVICE_NOT_CONNECTED);
  return FALSE;
}
