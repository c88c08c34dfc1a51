// What the seam tells a user about a device it could not open.
#include "device/HidApi.h"

namespace fm {

std::string_view OpenErrorHint(HidOpenError error) {
  if (error != HidOpenError::kPermissionDenied) return {};
  return "This user may not open the indicator's device node. Add a udev rule, e.g. "
         "/etc/udev/rules.d/70-frostmark.rules containing\n"
         "  KERNEL==\"hidraw*\", ATTRS{idVendor}==\"2047\", ATTRS{idProduct}==\"0304\", "
         "MODE=\"0660\", TAG+=\"uaccess\"\n"
         "then run 'udevadm control --reload' and plug the indicator in again.";
}

}  // namespace fm
